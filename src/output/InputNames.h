#ifndef OLVEX_OUTPUT_INPUTNAMES_H
#define OLVEX_OUTPUT_INPUTNAMES_H

#include <string>

// The names under which the input read the objects of the model, for the
// messages of the layers below the reader, which know an object's kind and
// ID but not the block and line it came from. The reader installs the look-up
// (install_Name_Note); without it, or for an object that no input block
// made, the look-ups give "".
namespace input_names {

// "<KIND> <id> (<file> line <n>)" of an object, `kind` naming it where the
// reader noted no keyword of its own; "" for an object no block made.
using NameNote = std::string (*)(const void* object, const char* kind, int id);
// The type word of the block that made the object ("ELASTOPLASTIC_ISOTROPIC"),
// or "".
using TypeNote = std::string (*)(const void* object);
// Where the record that built the object was read ("<file> line <n>"), or "".
using PlaceNote = std::string (*)(const void* object);
void install_Name_Note(NameNote name, TypeNote type, PlaceNote place);
// The block that lists an element ("EL-TOP <n>"), or "". The registry of the
// process installs it while it lives (null: none).
using BlockNote = std::string (*)(const void* element);
void install_Block_Note(BlockNote block);

// Where the field `key` of the block that made the object stands ("<file>
// line <n>"), or "" (no block, or no such field in it).
using FieldNote = std::string (*)(const void* object, const char* key);
void install_Field_Note(FieldNote field);

std::string name_Of(const void* object, const char* kind, int id);
std::string type_Of(const void* object);
std::string place_Of(const void* object);
// An element as messages name it: "EL-TOP <n>, <file> line <k>", as far as
// its block and record are known ("" for neither).
std::string element_Place(const void* element);
std::string field_Place_Of(const void* object, const char* key);

}  // namespace input_names

#endif
