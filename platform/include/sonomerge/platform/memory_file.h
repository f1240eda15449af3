#pragma once
// Four-character codes and the record that describes a memory file to mmioOpen.

#include <cstdint>

namespace sonomerge::platform {

using FOURCC = uint32_t;
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

// Describes a memory file to mmioOpen (with no file name): fccIOProc FOURCC_MEM, the bytes in
// pchBuffer and their count in cchBuffer. adwInfo[0] is the growth step, which must be 0:
// memory files are read-only here. wErrorRet receives the reason of a failed open.
struct MMIOINFO {
    uint32_t dwFlags = 0;
    FOURCC fccIOProc = 0;
    uint16_t wErrorRet = 0;
    int32_t cchBuffer = 0;
    const uint8_t* pchBuffer = nullptr;
    uint32_t adwInfo[3] = {};
};

}  // namespace sonomerge::platform
