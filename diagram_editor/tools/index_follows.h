// The address index follows every edit of the editor through the one derivation of each kind's
// entries (layout/address_index.h): an edit is wrapped in an IndexFollows, which notes the
// entries the objects of the kinds it names give before and puts in what they give after.
#pragma once
#include <initializer_list>
#include <utility>
#include <vector>

#include "layout/address_index.h"

// The entries object n of kind `art` gives now: those of its record while it is on the diagram
// (what a save writes and a read registers), none otherwise. Kinds: ObjektTypBlock,
// ObjektTypWeiche, ObjektTypSignal, ObjektTypTaster, ObjektTypLed, ObjektTypDrehscheibe; for
// ObjektTypBlockDrm1, n is bus * 1000 + address of a detector flag of the first table.
AddressEntries objectAddressEntries(int art, int n);

// `where` names the edit for the tests that show a random-sequence test finds an edit whose index
// is left behind: the names in the environment variable RXV_INDEX_OFF (separated by commas) leave
// the index as it is.
class IndexFollows {
  public:
    IndexFollows(const char* where, std::initializer_list<int> arten);
    ~IndexFollows();
    IndexFollows(const IndexFollows&) = delete;
    IndexFollows& operator=(const IndexFollows&) = delete;

  private:
    // Per kind, the entries of every object before the edit. Only the outermost of nested
    // edits applies what changed, once.
    std::vector<std::pair<int, std::vector<AddressEntries>>> vorher_;
    bool aussen_;
};
