/*
 * Forwards questions about where an object came from in the input to function pointers that start
 * null and are installed at run time; while a pointer is null, its look-up answers with an empty
 * string.
 */
#include "output/InputNames.h"

namespace input_names {

namespace {
NameNote g_name = nullptr;
TypeNote g_type = nullptr;
PlaceNote g_place = nullptr;
BlockNote g_block = nullptr;
FieldNote g_field = nullptr;
}  // namespace

void install_Block_Note(BlockNote block) { g_block = block; }

// Replaces all three together, so passing null for one switches that look-up off.
void install_Name_Note(NameNote name, TypeNote type, PlaceNote place) {
    g_name = name;
    g_type = type;
    g_place = place;
}

void install_Field_Note(FieldNote field) { g_field = field; }

std::string name_Of(const void* object, const char* kind, int id) {
    return g_name ? g_name(object, kind, id) : std::string();
}

std::string type_Of(const void* object) { return g_type ? g_type(object) : std::string(); }

std::string place_Of(const void* object) { return g_place ? g_place(object) : std::string(); }

std::string element_Place(const void* element) {
    std::string place = g_block ? g_block(element) : std::string();
    const std::string line = place_Of(element);
    if (!line.empty()) place += (place.empty() ? "" : ", ") + line;
    return place;
}

std::string field_Place_Of(const void* object, const char* key) {
    return g_field ? g_field(object, key) : std::string();
}

}  // namespace input_names
