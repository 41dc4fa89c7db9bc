#pragma once

#include "platform/runtime/variant.h"

#include <QString>
#include <QStringView>
#include <cstdint>

namespace vantile {

// A number of a layout text ("Width=1440"), as a Variant converts it. The layout a grid writes
// holds plain whole numbers, read here without a Variant: a view switch reads every column's
// fields; any other text takes the Variant's way.
inline int32_t LayoutNumber(QStringView text, bool* ok)
{
    const qsizetype sign = !text.isEmpty() && text.front() == u'-' ? 1 : 0;
    const qsizetype digits = text.size() - sign;
    if (digits >= 1 && digits <= 9) {
        int32_t value = 0;
        qsizetype i = sign;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i].unicode() - u'0');
        if (i == text.size()) {
            *ok = true;
            return sign ? -value : value;
        }
    }
    return tv::Variant(text.toString()).toLong(ok);
}

// Appends a layout number as QString::number writes it, without a text of its own: a view
// switch writes every column's fields, twice.
inline void AppendLayoutNumber(QString& out, int32_t value)
{
    char16_t digits[12];
    qsizetype at = 12;
    uint32_t rest = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    do {
        digits[--at] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) digits[--at] = u'-';
    out.append(QStringView(digits + at, 12 - at));
}

} // namespace vantile
