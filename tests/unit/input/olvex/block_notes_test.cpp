// The notes of where each object's block was read (model_input::note_Block),
// looked up for messages: every object gets the note made last for it, in
// the few notes made since the last look-up as in the many (the table sorts
// them), interleaved with look-ups, and an object never noted gets none.

#include "input/olvex/ModelInputCommon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Objects of these tests only (the notes live for the process).
char objects[6000];
const char text[] = "NODE ... NEL ... EL-PART ...";

struct Noted {
    const char* position;
    const char* keyword;
    const char* noun;
    const char* type;
};

void expect_Note(const void* object, const Noted& expected, const std::string& what) {
    const model_input::BlockNote* note = model_input::block_Note(object);
    ASSERT_NE(note, nullptr) << what;
    EXPECT_EQ(note->position, expected.position) << what;
    EXPECT_EQ(note->keyword, expected.keyword) << what;
    EXPECT_EQ(note->noun, expected.noun) << what;
    EXPECT_EQ(note->type, expected.type) << what;
}

}  // namespace

TEST(BlockNotes, EveryObjectGetsItsLastNoteHoweverManyWereMadeSinceTheLastLookUp) {
    struct Case {
        const char* name;
        int first;  // objects [first, first + count)
        int count;
    };
    // Fewer notes since the last look-up than the table searches unsorted,
    // and many more.
    const Case cases[] = {{"3 notes", 0, 3}, {"40 notes", 10, 40}, {"5000 notes", 100, 5000}};
    for (const Case& c : cases) {
        // Nodes, elements and a typed block in turn, each at its own place.
        auto noted = [&](int k) {
            const char* position = text + k % 20;
            if (k % 3 == 0) return Noted{position, "NODE", "node", nullptr};
            if (k % 3 == 1) return Noted{position, "NEL", "element", nullptr};
            return Noted{position, nullptr, "block", "SOLIDTETRA1"};
        };
        for (int k = c.first; k < c.first + c.count; ++k) {
            const Noted n = noted(k);
            model_input::note_Block(&objects[k], n.position, n.keyword, n.noun, n.type);
        }
        // An object built again at the same address: its later note counts.
        model_input::note_Block(&objects[c.first], text + 25, "EL-PART", "block", nullptr);
        for (int k : {c.first, c.first + 1, c.first + c.count / 2, c.first + c.count - 1}) {
            const Noted n = k == c.first ? Noted{text + 25, "EL-PART", "block", nullptr} : noted(k);
            expect_Note(&objects[k], n, std::string(c.name) + ", object " + std::to_string(k));
        }
        EXPECT_EQ(model_input::block_Note(&objects[c.first + c.count]), nullptr) << c.name;
        // Noted again after the look-ups, once more at the first object.
        model_input::note_Block(&objects[c.first], text + 2, "NODE", "node", nullptr);
        expect_Note(&objects[c.first], Noted{text + 2, "NODE", "node", nullptr}, std::string(c.name) + ", again");
    }
}
