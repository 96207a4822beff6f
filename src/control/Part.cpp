#include "control/Part.h"

Part::Part(int id, std::string name) : ID(id), NAME(std::move(name)), element_count(0) {}

void Part::add_Element_Id(ElementBasis* element) {
    elements.push_back(element);
    ++element_count;
}

void Part::set_Element_Ids(const std::vector<ElementBasis*>& new_elements) { elements = new_elements; }
