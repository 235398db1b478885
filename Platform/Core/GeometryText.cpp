/*
 * Turns rectangles, sizes and points into text in braces and back. Writing passes each coordinate
 * through shortestNumber; reading collects numbers with numbersIn, which steps over braces, commas
 * and other text until it has enough. Both directions use charconv, so the decimal point stays a
 * point in every locale.
 */
#include "Core/GeometryText.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace pf {

QString shortestNumber(double value)
{
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room and its error code is not examined.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString stringFromRect(const QRectF& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(shortestNumber(r.x()), shortestNumber(r.y()), shortestNumber(r.width()), shortestNumber(r.height()));
}

QString stringFromSize(const QSizeF& s)
{
    return QStringLiteral("{%1, %2}").arg(shortestNumber(s.width()), shortestNumber(s.height()));
}

QString stringFromPoint(const QPointF& p)
{
    return QStringLiteral("{%1, %2}").arg(shortestNumber(p.x()), shortestNumber(p.y()));
}

namespace {

std::vector<double> numbersIn(const QString& text, size_t wanted)
{
    std::vector<double> out;
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end && out.size() < wanted) {
        // The length is compared first, so strncmp never looks beyond the end of the text.
        auto startsWord = [&](const char* q, const char* word) {
            return size_t(end - q) >= strlen(word) && strncmp(q, word, strlen(word)) == 0;
        };
        // Looks past a sign without consuming it: "-5" is read from its minus, while a dash with
        // no number after it is skipped.
        const char* afterSign = (*p == '-' || *p == '+') ? p + 1 : p;
        // "nan" and "inf" are what a non-finite value is written as; read them back as such.
        const bool startsNumber = (afterSign < end && ((*afterSign >= '0' && *afterSign <= '9') || *afterSign == '.'))
            || startsWord(afterSign, "nan") || startsWord(afterSign, "inf");
        if (!startsNumber) {
            ++p;
            continue;
        }
        // from_chars ignores the locale, unlike strtod.
        if (*p == '+')
            ++p;
        double v = 0;
        // from_chars accepts a leading minus but not a plus, hence the skip above.
        auto [next, ec] = std::from_chars(p, end, v);
        // A lone "." passes the start test but holds no number; stepping on by one character keeps
        // the loop from standing still.
        if (ec != std::errc() || next == p) {
            ++p;
            continue;
        }
        out.push_back(v);
        p = next;
    }
    return out;
}

} // namespace

QRectF rectFromString(const QString& text, bool* ok)
{
    auto n = numbersIn(text, 4);
    if (ok)
        *ok = n.size() == 4;
    // ok has to be set before this, as the size is 4 afterwards in any case. "{{1, 2}, {3}}" gives
    // 1, 2, 3, 0 with ok false.
    n.resize(4, 0.0);
    return QRectF(n[0], n[1], n[2], n[3]);
}

QSizeF sizeFromString(const QString& text, bool* ok)
{
    auto n = numbersIn(text, 2);
    if (ok)
        *ok = n.size() == 2;
    n.resize(2, 0.0);
    return QSizeF(n[0], n[1]);
}

QPointF pointFromString(const QString& text, bool* ok)
{
    auto n = numbersIn(text, 2);
    if (ok)
        *ok = n.size() == 2;
    n.resize(2, 0.0);
    return QPointF(n[0], n[1]);
}

} // namespace pf
