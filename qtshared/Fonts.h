#pragma once

#include <QFont>

// The screen and report faces by the names the layouts use, mapped to the
// IPA fonts installed with the program.
namespace paydesk {

enum class FontFace {
    PGothic, // ＭＳ Ｐゴシック: proportional gothic
    Gothic,  // ＭＳ ゴシック: fixed-pitch gothic
    Mincho,  // ＭＳ 明朝: fixed-pitch mincho
    PMincho, // ＭＳ Ｐ明朝: proportional mincho
};

QFont japaneseFont(FontFace face, int pointSize, bool bold = false);

} // namespace paydesk
