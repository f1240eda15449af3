#pragma once
// The game's Windows face names, resolved to Debian's IPA P fonts.

#include <QFont>
#include <QString>

namespace toolkit {

inline const QString kPMinchoFace = QStringLiteral("ＭＳ Ｐ明朝");
inline const QString kPGothicFace = QStringLiteral("ＭＳ Ｐゴシック");

// Makes the Windows names (and their Latin spellings) stand for IPAPMincho and IPAPGothic, and
// lets the font lookup see the folders of those two faces alone; bold is made from their regular
// faces at every size. Call once after the
// application object exists, before any text is measured or drawn.
void useTheNamedFaces();

// A font size in points as pixels at the layouts' design resolution of 96 pixels per inch.
int pointsToPixels(int points);

// The standard boxes' face: one Japanese face for the whole text, digits and Latin letters
// included, at the application font's size.
QFont boxFont();

// A face at a character height in pixels, as the layouts give it.
QFont pixelFont(const QString& face, int pixelHeight, bool bold = false, bool italic = false);

}  // namespace toolkit
