#ifndef OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_CONTACTINTERACTION_H
#define OLVEX_FEM_KERNEL_ELEMENTS_MECHANICALCONTACT_CONTACTINTERACTION_H

#include <string>
#include <vector>

// The contact properties of a SURFACE-INTERACTION block. The contact is
// always frictionless with a constant penalty on the normal gap: the three
// behaviour keywords are kept as given and not consulted, and only the first
// penalty value is used (by every contact element of the pairings that name
// this interaction).
class ContactInteraction {
public:
    ContactInteraction(int id, std::string normal_behaviour, std::string tangential_behaviour,
                       std::string normal_enforcement, const std::vector<double>& penalty_parameters);

    int get_ID() const { return ID; }
    std::vector<double> get_Penalty_Parameters() const { return penalty; }
    const std::string& get_Normal_Behaviour() const { return normal; }
    const std::string& get_Tangential_Behaviour() const { return tangential; }
    const std::string& get_Normal_Enforcement() const { return enforcement; }

private:
    int ID;
    std::string normal;
    std::string tangential;
    std::string enforcement;
    std::vector<double> penalty;
};

#endif
