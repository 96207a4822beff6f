#ifndef OLVEX_INPUT_MESHSET_H
#define OLVEX_INPUT_MESHSET_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// A named set of nodes (ND-SET) or elements (EL-SET): its number, its
// members and its name ("none" when the block gave none). The set owns none
// of its members; it compares them with other objects by their IDs.
//
// T is Node or ElementBasis (anything with get_ID()); a set is kept as a
// MeshSet of void pointers together with the kind, so that one map type
// holds both kinds: use the typed views below.
class MeshSet {
public:
    MeshSet(int id, const std::vector<void*>& members, std::string name, bool of_nodes)
        : ID(id), members(members), NAME(std::move(name)), nodes_kind(of_nodes) {}

    template <class T>
    static MeshSet* make(int id, const std::vector<T*>& list, const std::string& name, bool of_nodes) {
        return new MeshSet(id, std::vector<void*>(list.begin(), list.end()), name, of_nodes);
    }

    int get_ID() const { return ID; }
    const std::string& get_Name() const { return NAME; }
    bool holds_Nodes() const { return nodes_kind; }
    bool is_Sorted() const { return sorted; }
    std::size_t size() const { return members.size(); }

    // The members, typed (T must be the kind the set was built with).
    template <class T>
    std::vector<T*> get_Members() const {
        std::vector<T*> out;
        out.reserve(members.size());
        for (void* m : members) out.push_back(static_cast<T*>(m));
        return out;
    }

    // Orders the members by address and keeps one of each; a second call
    // does nothing.
    void sort_Unique();

    // True if some member has the object's ID.
    template <class T>
    bool is_Member(const T* object) const {
        for (void* m : members)
            if (static_cast<const T*>(m)->get_ID() == object->get_ID()) return true;
        return false;
    }

    // One flag per entry of `objects`: for each member in member order, the
    // first not yet flagged entry with the member's ID is flagged; the walk
    // stops once every entry is flagged.
    template <class T>
    std::vector<bool> get_Member_Flags(const std::vector<T*>& objects) const {
        std::vector<bool> flags(objects.size(), false);
        // The first entry of each ID, so each member is found in one look-up.
        std::unordered_map<int, std::size_t> first_entry;
        first_entry.reserve(objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) first_entry.emplace(objects[i]->get_ID(), i);
        std::size_t found = 0;
        for (void* m : members) {
            if (found == objects.size()) break;
            auto entry = first_entry.find(static_cast<const T*>(m)->get_ID());
            if (entry != first_entry.end() && !flags[entry->second]) {
                flags[entry->second] = true;
                ++found;
            }
        }
        return flags;
    }

private:
    int ID;
    std::vector<void*> members;
    std::string NAME;
    bool nodes_kind;
    bool sorted = false;
};

#endif
