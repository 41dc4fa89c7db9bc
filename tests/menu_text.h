#pragma once

#include <QString>

namespace tv::test {

// What a menu entry or a button shows for `text`: each "&" marks the access key after it and is
// not shown itself, "&&" shows one "&".
inline QString ShownMenuText(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i == text.size()) break;
        out += text[i];
    }
    return out;
}

} // namespace tv::test
