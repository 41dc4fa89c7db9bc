#pragma once

#include "platform/runtime/variant.h"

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

} // namespace vantile
