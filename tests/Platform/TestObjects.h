// Small archivable classes shared by the platform tests.
#pragma once

#include "Core/ClassRegistry.h"
#include "Core/Object.h"

#include <memory>
#include <vector>

// Carries properties of many kinds, from plain numbers to images and dictionaries, and links to
// other nodes, so that whole graphs can be written and read. It owns the nodes in its lists and
// its shared node, but not its parent.
class TestNode : public pf::Object {
    PF_OBJECT(TestNode, pf::Object)

public:
    QString name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    int32_t count() const { return m_count; }
    void setCount(int32_t v) { m_count = v; }
    int64_t big() const { return m_big; }
    void setBig(int64_t v) { m_big = v; }
    float ratio() const { return m_ratio; }
    void setRatio(float v) { m_ratio = v; }
    double precise() const { return m_precise; }
    void setPrecise(double v) { m_precise = v; }
    bool flag() const { return m_flag; }
    void setFlag(bool v) { m_flag = v; }
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& v) { m_frame = v; }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& v) { m_size = v; }
    QPointF origin() const { return m_origin; }
    void setOrigin(const QPointF& v) { m_origin = v; }
    QColor color() const { return m_color; }
    void setColor(const QColor& v) { m_color = v; }
    QImage image() const { return m_image; }
    void setImage(const QImage& v) { m_image = v; }
    QByteArray data() const { return m_data; }
    void setData(const QByteArray& v) { m_data = v; }
    pf::ValueDictionary info() const { return m_info; }
    void setInfo(const pf::ValueDictionary& v) { m_info = v; }
    // Returns a copy of the list, though the nodes in it are the same ones. Adding to the copy
    // changes nothing here until it is passed to setChildren.
    std::vector<std::shared_ptr<TestNode>> children() const { return m_children; }
    // Does not touch the parent of the nodes, which has to be set on each child separately.
    void setChildren(const std::vector<std::shared_ptr<TestNode>>& v) { m_children = v; }
    // A list whose entries nothing else refers to: an empty entry is left out.
    std::vector<std::shared_ptr<TestNode>> loose() const { return m_loose; }
    void setLoose(const std::vector<std::shared_ptr<TestNode>>& v) { m_loose = v; }
    // Null when no parent was set, and also once the parent has been destroyed.
    std::shared_ptr<TestNode> parent() const { return m_parent.lock(); }
    // Keeps no ownership, so the caller must hold the parent for as long as it is needed.
    void setParent(const std::shared_ptr<TestNode>& v) { m_parent = v; }
    std::shared_ptr<TestNode> shared() const { return m_shared; }
    // Holds a strong reference. The same node may also be in a list, but a chain of shared links
    // that leads back here would keep all its nodes alive.
    void setShared(const std::shared_ptr<TestNode>& v) { m_shared = v; }

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    QString m_name;
    int32_t m_count = 0;
    int64_t m_big = 0;
    float m_ratio = 0;
    // A double beside the float above, so a value such as 0.1 can show whether its full precision
    // is kept.
    double m_precise = 0;
    bool m_flag = false;
    QRectF m_frame;
    QSizeF m_size;
    QPointF m_origin;
    // An untouched node has an invalid colour and, below, a null image, so writing a plain node
    // meets these empty values too.
    QColor m_color;
    QImage m_image;
    QByteArray m_data;
    pf::ValueDictionary m_info;
    std::vector<std::shared_ptr<TestNode>> m_children;
    std::vector<std::shared_ptr<TestNode>> m_loose;
    // Weak, because the parent usually owns this node through its children: two strong links would
    // form a cycle, and neither node would ever be freed.
    std::weak_ptr<TestNode> m_parent;
    std::shared_ptr<TestNode> m_shared;
};

// Takes nil for a scalar as 0 and reads unknown keys as nil without complaint.
class LenientNode : public pf::Object {
    PF_OBJECT(LenientNode, pf::Object)

public:
    int64_t number() const { return m_number; }
    void setNumber(int64_t v) { m_number = v; }
    // Answers true when the key takes nil, which here is only "number".
    bool setNilValueForKey(const QString& key) override;
    pf::Value valueForUndefinedKey(const QString&) const override { return {}; }

private:
    // Not 0, so that a nil taken as 0 can be told from a number that was never set.
    int64_t m_number = 7;
};

// Answers a new object from each getter, made only for the write, as computed properties do.
class FreshParts : public pf::Object {
    PF_OBJECT(FreshParts, pf::Object)

public:
    // Pays no attention to m_first: after setFirst it still answers a new node named "first", and
    // two calls give two different nodes.
    std::shared_ptr<TestNode> first() const { return made(QStringLiteral("first")); }
    void setFirst(const std::shared_ptr<TestNode>& v) { m_first = v; }
    std::shared_ptr<TestNode> second() const { return made(QStringLiteral("second")); }
    void setSecond(const std::shared_ptr<TestNode>& v) { m_second = v; }
    // The only way to see what setFirst stored, since first() never returns it.
    std::shared_ptr<TestNode> readFirst() const { return m_first; }
    std::shared_ptr<TestNode> readSecond() const { return m_second; }

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    // The returned pointer is the only owner, so a node that the caller does not keep is destroyed
    // at once.
    static std::shared_ptr<TestNode> made(const QString& name)
    {
        auto node = std::make_shared<TestNode>();
        node->setName(name);
        return node;
    }
    // Null until a setter has run, so a null after reading an archive means that no node arrived
    // for the key.
    std::shared_ptr<TestNode> m_first;
    std::shared_ptr<TestNode> m_second;
};
