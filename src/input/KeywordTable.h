#ifndef OLVEX_INPUT_KEYWORDTABLE_H
#define OLVEX_INPUT_KEYWORDTABLE_H

#include <map>
#include <string>
#include <vector>

// One entry of a keyword table: how often the keyword was given in the
// current block, and its value (a list keyword collects all its values).
template <class T>
struct KeywordEntry {
    int count = 0;
    T value{};
};

// Maps a keyword's text to its entry. A section's grammar raises the counts
// and stores the values while it parses a block; the block's action reads and
// then resets them. Looking up a keyword that is not in the table inserts it
// with count 0 and a zero or empty value, so every look-up succeeds.
// Entries are never removed, so references to them stay valid: grammars bind
// their actions directly to the entries' fields.
template <class T>
class KeywordTable {
public:
    using Entry = KeywordEntry<T>;

    Entry& operator[](const std::string& keyword) { return entries_[keyword]; }
    int& count(const std::string& keyword) { return entries_[keyword].count; }
    T& value(const std::string& keyword) { return entries_[keyword].value; }

    std::map<std::string, Entry>& entries() { return entries_; }
    const std::map<std::string, Entry>& entries() const { return entries_; }

private:
    std::map<std::string, Entry> entries_;
};

using IntTable = KeywordTable<int>;
using DoubleTable = KeywordTable<double>;
using StringTable = KeywordTable<std::string>;
using IntVectorTable = KeywordTable<std::vector<int>>;
using DoubleVectorTable = KeywordTable<std::vector<double>>;
using StringVectorTable = KeywordTable<std::vector<std::string>>;

// Resets after a block action: the scalar tables set every count to 0 and
// keep the values; the list tables also empty every list.
template <class T>
inline void reset_Scalar_Table(KeywordTable<T>& table) {
    for (auto& entry : table.entries()) entry.second.count = 0;
}
template <class T>
inline void reset_Vector_Table(KeywordTable<std::vector<T>>& table) {
    for (auto& entry : table.entries()) {
        entry.second.count = 0;
        entry.second.value.clear();
    }
}

inline void reset_Int_Table(IntTable& table) { reset_Scalar_Table(table); }
inline void reset_Double_Table(DoubleTable& table) { reset_Scalar_Table(table); }
inline void reset_String_Table(StringTable& table) { reset_Scalar_Table(table); }
inline void reset_Int_Vector_Table(IntVectorTable& table) { reset_Vector_Table(table); }
inline void reset_Double_Vector_Table(DoubleVectorTable& table) { reset_Vector_Table(table); }
inline void reset_String_Vector_Table(StringVectorTable& table) { reset_Vector_Table(table); }

// The reset of the int, double and string tables that most block actions hold.
inline void reset_Tables(IntTable& ints, DoubleTable& doubles, StringTable& strings) {
    reset_Int_Table(ints);
    reset_Double_Table(doubles);
    reset_String_Table(strings);
}

// The keyword tables of one block kind, as its grammar fills them and its
// action reads them: a block action holds a pointer to the bundle of its kind.
struct KeywordTables {
    IntTable ints;
    DoubleTable doubles;
    StringTable strings;
    IntVectorTable int_lists;
    DoubleVectorTable real_lists;

    // The reset after a block action, of every table (see above).
    void reset() {
        reset_Tables(ints, doubles, strings);
        reset_Int_Vector_Table(int_lists);
        reset_Double_Vector_Table(real_lists);
    }
};

#endif
