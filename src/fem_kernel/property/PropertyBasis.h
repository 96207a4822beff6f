#ifndef OLVEX_FEM_KERNEL_PROPERTY_PROPERTYBASIS_H
#define OLVEX_FEM_KERNEL_PROPERTY_PROPERTYBASIS_H

#include <string>

class RestartFile;

// The element property of an EL-PROP block, one class per element kind.
class PropertyBasis {
public:
    explicit PropertyBasis(int id) : ID(id) {}
    virtual ~PropertyBasis() {}

    int get_ID() const { return ID; }

    virtual std::string get_Prop_Type() = 0;
    // Restart text of the property; the base writes none.
    virtual void write_Restart_Data() {}
    virtual void dump_Restart_Data(RestartFile&) {}

protected:
    int ID;
};

#endif
