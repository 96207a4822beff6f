#ifndef OLVEX_CONTROL_PART_H
#define OLVEX_CONTROL_PART_H

#include <string>
#include <vector>

class ElementBasis;

// A named group of elements (EL-PART block). Does not own its elements.
class Part {
public:
    Part(int id, std::string name);

    int get_ID() const { return ID; }
    std::string get_Name() const { return NAME; }
    // Appends an element; every element constructor calls it for its own part.
    void add_Element_Id(ElementBasis* element);
    // Replaces the element list; the element count keeps its value.
    void set_Element_Ids(const std::vector<ElementBasis*>& elements);
    const std::vector<ElementBasis*>& get_Elements() const { return elements; }
    int get_Element_Count() const { return element_count; }

private:
    int ID;
    std::string NAME;
    std::vector<ElementBasis*> elements;
    int element_count;
};

#endif
