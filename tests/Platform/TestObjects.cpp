/*
 * Gives the test classes their key tables and their archive methods. A table ties each key to a
 * getter and a setter, and builds on the table of the superclass. Writing and reading both walk
 * the keys of the table and do not name the properties, so a property added to the table is
 * archived without further code. LenientNode has a table but no archive methods here, and adds its
 * own answer to nil.
 */
#include "TestObjects.h"

#include "Core/KeyedArchive.h"

PF_REGISTER_CLASS(TestNode)
PF_REGISTER_CLASS(LenientNode)
PF_REGISTER_CLASS(FreshParts)

const pf::KeyTable& TestNode::staticKeyTable()
{
    // Built on the first call and kept for the rest of the run. Being local, it does not depend on
    // the order in which static objects of different files are set up, and the language makes the
    // first call safe from several threads.
    static const pf::KeyTable table = pf::KeyTableBuilder<TestNode>(Super::staticKeyTable())
                                          .property("name", &TestNode::name, &TestNode::setName)
                                          .property("count", &TestNode::count, &TestNode::setCount)
                                          .property("big", &TestNode::big, &TestNode::setBig)
                                          .property("ratio", &TestNode::ratio, &TestNode::setRatio)
                                          .property("precise", &TestNode::precise, &TestNode::setPrecise)
                                          .property("flag", &TestNode::flag, &TestNode::setFlag)
                                          .property("frame", &TestNode::frame, &TestNode::setFrame)
                                          .property("size", &TestNode::size, &TestNode::setSize)
                                          .property("origin", &TestNode::origin, &TestNode::setOrigin)
                                          .property("color", &TestNode::color, &TestNode::setColor)
                                          .property("image", &TestNode::image, &TestNode::setImage)
                                          .property("data", &TestNode::data, &TestNode::setData)
                                          .property("info", &TestNode::info, &TestNode::setInfo)
                                          .property("children", &TestNode::children, &TestNode::setChildren)
                                          .listDroppingHoles("loose", &TestNode::loose, &TestNode::setLoose)
                                          .property("parent", &TestNode::parent, &TestNode::setParent)
                                          .property("shared", &TestNode::shared, &TestNode::setShared)
                                          .build();
    return table;
}

void TestNode::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // Uses the same set of keys as initWithCoder, so what is written and what is read cannot drift
    // apart.
    for (const QString& key : keyTable().keys())
        encoder(coder, key);
}

bool TestNode::initWithCoder(pf::KeyedUnarchiver& coder)
{
    for (const QString& key : keyTable().keys())
        decoder(coder, key);
    // The coder is asked only after every key has been tried, so a failure at one key does not
    // stop the loop, but still makes the whole read answer false.
    return !coder.failed();
}

const pf::KeyTable& LenientNode::staticKeyTable()
{
    // With a typed setter for an int64_t, a nil has no value to pass on. That case is handled by
    // setNilValueForKey below.
    static const pf::KeyTable table = pf::KeyTableBuilder<LenientNode>(Super::staticKeyTable())
                                          .property("number", &LenientNode::number, &LenientNode::setNumber)
                                          .build();
    return table;
}

bool LenientNode::setNilValueForKey(const QString& key)
{
    // Only this key takes nil: a node that still holds its initial 7 goes to 0, and true says that
    // the nil was dealt with. Any other key gets the answer of the base class.
    if (key == QLatin1String("number")) {
        m_number = 0;
        return true;
    }
    return pf::Object::setNilValueForKey(key);
}

const pf::KeyTable& FreshParts::staticKeyTable()
{
    // The getters named here make new nodes and the setters store what they get. Reading "first"
    // by key therefore does not give back what was set for it.
    static const pf::KeyTable table = pf::KeyTableBuilder<FreshParts>(Super::staticKeyTable())
                                          .property("first", &FreshParts::first, &FreshParts::setFirst)
                                          .property("second", &FreshParts::second, &FreshParts::setSecond)
                                          .build();
    return table;
}

void FreshParts::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // Each key yields a node that nothing else owns. Unless the coder holds on to it, the first is
    // gone before the second is made, and the second may then get the same address, so an address
    // alone does not tell the two apart.
    for (const QString& key : keyTable().keys())
        encoder(coder, key);
}

bool FreshParts::initWithCoder(pf::KeyedUnarchiver& coder)
{
    // Goes through the setters, so the nodes that were read end up in the members and can be
    // fetched with readFirst and readSecond.
    for (const QString& key : keyTable().keys())
        decoder(coder, key);
    return !coder.failed();
}
