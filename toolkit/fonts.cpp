#include "toolkit/fonts.h"

#include <fontconfig/fontconfig.h>

#include <QFileInfo>
#include <QGuiApplication>

namespace toolkit {
namespace {

// Where Debian's fonts-ipafont-gothic and fonts-ipafont-mincho put the two faces.
const char* const kFaceFolders[] = {"/usr/share/fonts/opentype/ipafont-gothic",
                                    "/usr/share/fonts/opentype/ipafont-mincho"};

// The system's configuration takes fontconfig tens of files to read, and every face and size
// asked for is then matched against every installed font: most of the time the game took to
// show its first window. Its texts are drawn in these two faces only, so the lookup is given
// their folders and the system's caches of them. Without the folders the system's stands.
void limitFontLookupToTheNamedFaces() {
    QByteArray configuration = "<fontconfig>";
    for (const char* folder : kFaceFolders) {
        if (!QFileInfo(QString::fromLatin1(folder)).isDir()) return;
        configuration += QByteArray("<dir>") + folder + "</dir>";
    }
    configuration += "<cachedir>/var/cache/fontconfig</cachedir><cachedir prefix=\"xdg\">fontconfig</cachedir>";
    configuration += "</fontconfig>";
    FcConfig* config = FcConfigCreate();
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(configuration.constData()), FcFalse) &&
        FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    FcConfigDestroy(config);
}

}  // namespace

void useTheNamedFaces() {
    // The IPA faces have no bold: Qt makes one from the regular face, but by default only below
    // 64 px, so that the layouts' larger bold labels would come out regular. Read by Qt whenever
    // it prepares a face at a size, so it holds for every face prepared from now on.
    qputenv("QT_NO_SYNTHESIZED_BOLD_LIMIT", "1");
    limitFontLookupToTheNamedFaces();
    const QString mincho = QStringLiteral("IPAPMincho");
    const QString gothic = QStringLiteral("IPAPGothic");
    QFont::insertSubstitution(kPMinchoFace, mincho);
    QFont::insertSubstitution(QStringLiteral("MS PMincho"), mincho);
    QFont::insertSubstitution(kPGothicFace, gothic);
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), gothic);
}

int pointsToPixels(int points) {
    constexpr int kDesignPixelsPerInch = 96;
    constexpr int kPointsPerInch = 72;
    return (points * kDesignPixelsPerInch + kPointsPerInch / 2) / kPointsPerInch;
}

QFont boxFont() {
    QFont font = QGuiApplication::font();
    font.setFamilies({kPGothicFace});
    return font;
}

QFont pixelFont(const QString& face, int pixelHeight, bool bold, bool italic) {
    QFont font(face);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setItalic(italic);
    // Hinting would nudge glyphs differently at each size; the layouts were made for plain pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace toolkit
