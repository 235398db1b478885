/*
 * Builds, once on first use, the key table that lets a resource's name be read and set under the
 * key "name", on top of the inherited keys.
 */
#include "DVDLibrary/DVDLibraryResourceCoder.h"

DVDLibraryResourceCoder::DVDLibraryResourceCoder() = default;
DVDLibraryResourceCoder::~DVDLibraryResourceCoder() = default;

const pf::KeyTable& DVDLibraryResourceCoder::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<DVDLibraryResourceCoder>(Super::staticKeyTable())
                                          .property("name", &DVDLibraryResourceCoder::name, &DVDLibraryResourceCoder::setName)
                                          .build();
    return table;
}
