#include "toolkit/fonts.h"

#include <QGuiApplication>

namespace toolkit {

void registerFontSubstitutes() {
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
