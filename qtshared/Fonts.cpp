#include "Fonts.h"

namespace paydesk {

QFont japaneseFont(FontFace face, int pointSize, bool bold) {
    static const char* const families[] = {"IPAPGothic", "IPAGothic", "IPAMincho", "IPAPMincho"};
    QFont font(QString::fromLatin1(families[static_cast<int>(face)]), pointSize);
    font.setBold(bold);
    font.setStyleHint(face == FontFace::Mincho || face == FontFace::PMincho ? QFont::Serif
                                                                             : QFont::SansSerif);
    if (face == FontFace::Gothic || face == FontFace::Mincho)
        font.setFixedPitch(true);
    return font;
}

} // namespace paydesk
