// The process-wide library of one kind of composition: slideshow styles, transitions or text.
// The application fills each library once at launch by scanning its folder; the slideshow
// engine and the style chooser then look compositions up by name or draw one at random.
//
// Library layout: every direct entry of the library folder is a composition folder; every file
// directly inside it whose extension is exactly "plist" describes one composition whose files
// lie beside it. Folders and files are taken in name order, so a library scans the same
// everywhere.
//
// The registry and the pools are safe to use from any thread. A pool's items are set once and
// never change; they are handed out read-only.
#pragma once

#include "Core/Object.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class KZQuartzItem;

class KZQuartzPool : public pf::Object {
    PF_OBJECT_NO_KEYS(KZQuartzPool, pf::Object)

public:
    // The pool types. 1 is no pool: the renderers use it for a style's index composition.
    static constexpr int64_t kTypeSlideshow = 0;
    static constexpr int64_t kTypeIndexes = 1;
    static constexpr int64_t kTypeTransition = 2;
    static constexpr int64_t kTypeText = 3;

    using Items = std::vector<std::shared_ptr<const KZQuartzItem>>;
    // Uniform 32-bit values.
    using RandomSource = std::function<uint32_t()>;

    KZQuartzPool();
    ~KZQuartzPool() override;

    // Fills the pool of the type from the library folder, once: when the pool already holds
    // items nothing is scanned, even for another folder; a scan that finds nothing leaves the
    // pool empty, so a later setup scans again. Entries that cannot be loaded are logged and
    // left out.
    static void setupOf(const QString& folder, int64_t type);
    // The pool of the type, made empty on first use and the same object ever after; nil
    // (logged) for a type other than 0, 2 and 3.
    static std::shared_ptr<KZQuartzPool> quartzPoolOf(int64_t type);

    // The composition names in scan order; empty for an empty pool.
    QStringList quartzNames() const;
    // The first composition of exactly that name; nil when none has it.
    std::shared_ptr<const KZQuartzItem> quartzOf(const QString& name) const;
    // The info dictionary of quartzOf(name); none when no composition has the name.
    std::optional<pf::ValueDictionary> infoDicOf(const QString& name) const;
    // The info dictionary of a composition drawn at random (the random source's next value
    // modulo the count); none for an empty pool. Draws are independent and may repeat.
    std::optional<pf::ValueDictionary> randomInfoDic() const;

    int64_t enType() const;
    void setEnType(int64_t type);
    // Empty until a scan found at least one composition.
    Items aryItems() const;
    // Sets the items once: a pool that already holds items keeps them (logged).
    void setAryItems(Items items);

    // "Slideshow", "Transition" and "Text" for 0, 2 and 3; null for any other type.
    static QString p_quartzKey(int64_t type);
    // New items for the loadable entries of the library folder, in scan order.
    static std::vector<std::shared_ptr<KZQuartzItem>> p_quartzItemsOf(int64_t type, const QString& folder);

    // Replaces the random source of randomInfoDic; nil restores the default, a Mersenne
    // twister seeded once from the system.
    static void setRandomSource(RandomSource source);

    // For tests: empties the registry, so that the next request of each type makes a new pool.
    static void resetForTesting();
    // For tests: the registry starts empty while one lives, and gets its old pools back after.
    class ScopedPoolsForTesting {
    public:
        ScopedPoolsForTesting();
        ~ScopedPoolsForTesting();
        ScopedPoolsForTesting(const ScopedPoolsForTesting&) = delete;
        ScopedPoolsForTesting& operator=(const ScopedPoolsForTesting&) = delete;

    private:
        std::map<QString, std::shared_ptr<KZQuartzPool>> m_saved;
    };

private:
    static uint32_t nextRandom();
    // The items as they are now, never nil.
    std::shared_ptr<const Items> itemsSnapshot() const;

    mutable std::mutex m_lock;
    int64_t m_enType = 0;
    // Shared, so that a lookup copies one pointer under the lock.
    std::shared_ptr<const Items> m_aryItems;
};
