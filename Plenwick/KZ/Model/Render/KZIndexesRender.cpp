/*
 * Asks a style's index composition which photos it shows at a moment and turns the loosely typed
 * answer into an ordered set without repeats. indexSetAt passes the photo count in, renders, and
 * gives the output to indexSetOf, which tests value by value through photoIndex. The factories
 * differ only in the size and type they fill in and end in the one that takes both.
 */
#include "KZ/Model/Render/KZIndexesRender.h"

#include <QLoggingCategory>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcRender)

namespace {

// A value that names a photo: a number holding a whole value below the count.
std::optional<uint64_t> photoIndex(const QVariant& value, uint64_t count)
{
    uint64_t index = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar: {
        const qlonglong signedIndex = value.toLongLong();
        // The sign is tested before the conversion, because as an unsigned number -1 would become
        // 2^64 - 1.
        if (signedIndex < 0)
            return std::nullopt;
        index = uint64_t(signedIndex);
        break;
    }
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        index = value.toULongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The negated form also refuses NaN, which fails every comparison. The range is tested
        // before the cast below, since casting a double that does not fit is undefined. With a
        // count of 5, 3.0 gives 3, while 2.5, -1.0 and 5.0 give nothing.
        if (!(number >= 0 && number < double(count) && number == std::floor(number)))
            return std::nullopt;
        index = uint64_t(number);
        break;
    }
    // Strings and booleans are refused here, not converted, so the text "3" names no photo.
    default:
        return std::nullopt;
    }
    // This is the only upper limit for the integer kinds; with a count of 0 nothing passes.
    if (index >= count)
        return std::nullopt;
    return index;
}

} // namespace

KZIndexesRender::KZIndexesRender(Passkey key, Setup setup)
    : KZRender(key, std::move(setup))
{
}

KZIndexesRender::~KZIndexesRender() = default;

std::shared_ptr<KZIndexesRender> KZIndexesRender::initWithSize(
    const QSizeF& size, int64_t type, const QString& name, CompositionRef composition)
{
    return make<KZIndexesRender>(size, type, name, std::move(composition));
}

std::shared_ptr<KZIndexesRender> KZIndexesRender::initWithSize(
    const QSizeF& size, const QString& name, CompositionRef composition)
{
    return initWithSize(size, kTypeIndexes, name, std::move(composition));
}

std::shared_ptr<KZIndexesRender> KZIndexesRender::initPreviewlyWithType(
    int64_t type, const QString& name, CompositionRef composition)
{
    return initWithSize(previewSize(), type, name, std::move(composition));
}

std::shared_ptr<KZIndexesRender> KZIndexesRender::initPreviewlyWithName(const QString& name, CompositionRef composition)
{
    return initPreviewlyWithType(kTypeIndexes, name, std::move(composition));
}

std::set<uint64_t> KZIndexesRender::indexSetOf(const QVariant& indexes, uint64_t count, bool* dropped)
{
    std::set<uint64_t> result;
    bool droppedAny = false;
    const auto take = [&](const QVariant& value) {
        if (const auto index = photoIndex(value, count))
            result.insert(*index);
        else
            droppedAny = true;
    };
    switch (indexes.typeId()) {
    // Only the values of a map or hash count; its keys are ignored.
    case QMetaType::QVariantMap:
        for (const QVariant& value : indexes.toMap())
            take(value);
        break;
    case QMetaType::QVariantHash:
        for (const QVariant& value : indexes.toHash())
            take(value);
        break;
    case QMetaType::QVariantList:
        for (const QVariant& value : indexes.toList())
            take(value);
        break;
    default:
        // A missing output names no photo; anything else is no structure of indexes.
        droppedAny = indexes.isValid();
        break;
    }
    // Written on every call that passes a pointer, so a caller may reuse one flag.
    if (dropped)
        *dropped = droppedAny;
    return result;
}

std::set<uint64_t> KZIndexesRender::indexSetAt(float metaTime, uint64_t count)
{
    // Set before the render, so that the composition answers for this count; the same count then
    // limits the values read back.
    setValue(kRenderKeyCount, QVariant(qulonglong(count)));
    if (!renderAt(metaTime))
        return {};
    bool dropped = false;
    std::set<uint64_t> indexes = indexSetOf(valueForOutputKey(kRenderKeyIndexes), count, &dropped);
    // Once per renderer: the same composition answers the same way every frame.
    if (dropped && !m_warned) {
        m_warned = true;
        qCWarning(lcRender).noquote() << "index composition" << strName()
                                      << "answered values that name no photo; they are dropped";
    }
    return indexes;
}

void KZIndexesRender::clear()
{
    // An invalid value stands for removal. The warned flag stays set, so clearing does not bring
    // the warning back.
    setValue(kRenderKeyCount, QVariant());
}
