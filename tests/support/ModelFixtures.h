#ifndef OLVEX_TESTS_SUPPORT_MODELFIXTURES_H
#define OLVEX_TESTS_SUPPORT_MODELFIXTURES_H

// Stand-ins shared by the unit tests of several folders: elements whose
// matrices are given, a global matrix that records what reaches it, a writer
// that writes nothing, and helpers for files the tests write (a restart file
// in the temp folder).

#include "fem_kernel/dof/Dof.h"
#include "fem_kernel/elements/ElementBasis.h"
#include "fem_kernel/node/Node.h"
#include "math/global_mat_vec/GlobalSparseMatrixBasis.h"
#include "output/OutputBasis.h"
#include "output/RestartFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace olvex_test {

// The whole content of a file ("" when it cannot be read).
inline std::string read_File(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A restart file in the test's temp folder, named after the running test
// ("<suite>_<test>"), removed again at the end.
struct TempRestartFile {
    RestartFile file;
    std::string stem;
    TempRestartFile() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        stem = ::testing::TempDir() + info->test_suite_name() + "_" + info->name();
        file.open_New(1, stem);
    }
    ~TempRestartFile() { std::remove(file.get_File_Name().c_str()); }
    // The file as written so far: the restart file reaches the disk when it
    // is closed, so it is closed, read, and opened again with that text.
    std::string text() {
        file.close();
        const std::string written = read_File(file.get_File_Name());
        file.open_New(1, stem);
        file.append(written);
        return written;
    }
};

// Records registered positions and added values (one-based, as they come).
class RecordingMatrix : public GlobalSparseMatrixBasis {
public:
    std::vector<std::pair<int, int>> registered;
    std::map<std::pair<int, int>, double> values;

    void set_All_Values(double v) override {
        for (auto& e : values) e.second = v;
    }
    void scale_With(double f) override {
        for (auto& e : values) e.second *= f;
    }
    void add_Value_At(int r, int c, double v) override { values[{r, c}] += v; }
    void set_Value_At(int r, int c, double v) override { values[{r, c}] = v; }
    void add(double, GlobalMatrixBasis*) override {}
    bool is_Factorizable() override { return false; }
    void add_Storage_Pos_To_Matrix(int r, int c) override { registered.push_back({r, c}); }
    std::set<std::pair<int, int>> registered_Set() const {
        return std::set<std::pair<int, int>>(registered.begin(), registered.end());
    }
};

// An element whose stiffness is given: the same DOF types at every node
// (added to the nodes), entries ordered node by node. The stiffness serves
// as stiffness and mass; internal forces and load vectors are zero.
class MatrixElement : public ElementBasis {
public:
    MatrixElement(int id, Part* part, const std::vector<Node*>& nodes, const std::vector<int>& dof_types,
                  int element_type, MaterialBasis* material = nullptr, int prop_id = 0)
        : ElementBasis(id, part, nodes, material), types(dof_types), element_type_(element_type),
          prop_id_(prop_id) {
        for (Node* node : nodes) node->add_Dofs(types);
    }

    Matrix stiffness;

    void calc_Geo_Nln_Stiff_Mass(Matrix& K, Matrix& M, Vector& F, int) override {
        K = stiffness;
        M = stiffness;
        F = Vector(stiffness.size1(), 0.0);
    }
    void calc_Geo_Lin_Stiff(Matrix& K) override { K = stiffness; }
    void calc_Geo_Lin_Stiff_Mass(Matrix& K, Matrix& M, int) override {
        K = stiffness;
        M = stiffness;
    }
    using ElementBasis::calc_Geo_Nln_Stiff;
    void calc_Geo_Nln_Stiff(Matrix& K, Vector& F) override {
        K = stiffness;
        F = Vector(stiffness.size1(), 0.0);
    }
    void calc_And_Ass_Complete_Load(GlobalVectorBasis&) override {}
    void calc_Load_Pres(ElementLoadBasis*, Vector& f) override { f = Vector(get_Nmb_Element_Dofs(), 0.0); }
    void calc_Load_Snow(ElementLoadBasis*, Vector& f) override { f = Vector(get_Nmb_Element_Dofs(), 0.0); }
    void calc_Load_Dead(ElementLoadBasis*, Vector& f) override { f = Vector(get_Nmb_Element_Dofs(), 0.0); }
    void calc_Load_Temperature(ElementLoadBasis*, Vector& f) override { f = Vector(get_Nmb_Element_Dofs(), 0.0); }
    int get_Element_Type() override { return element_type_; }
    void get_Dof_Types(std::vector<int>& t) override { t = types; }
    int get_Nmb_Dofs_Per_Node() override { return static_cast<int>(types.size()); }
    int get_Nmb_Element_Dofs() override { return static_cast<int>(types.size() * nodes.size()); }
    int get_Prop_ID() override { return prop_id_; }

protected:
    std::vector<int> types;

private:
    int element_type_;
    int prop_id_;
};

// An element with one DOF type (DISP_X) per node and a given stiffness.
class ScalarElement : public MatrixElement {
public:
    ScalarElement(int id, const std::vector<Node*>& nodes, const Matrix& K)
        : MatrixElement(id, nullptr, nodes, {DISP_X}, 6) {
        stiffness = K;
    }
};

// Stiffness of a spring k between two DOFs: k [1 -1; -1 1].
inline ElementBasis::Matrix spring_Stiffness(double k) {
    ElementBasis::Matrix K(2, 2);
    K(0, 0) = K(1, 1) = k;
    K(0, 1) = K(1, 0) = -k;
    return K;
}

// A writer that wants nothing and writes nothing (output name "out",
// precision 8, every switch off); tests override what they record.
class NullWriter : public OutputBasis {
public:
    NullWriter() : OutputBasis(1, "out", "", 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, 0, 0, 0, 0) {}

    bool output_Necessary(int) override { return false; }
    void write_Output_Files() override {}
    void write_Node_Geometry(int, std::vector<double>, int, int) override {}
    void write_Element_Topology(int, std::vector<int>, std::string, int, int, int) override {}
    void write_interface(Interface*, int, int, std::string, std::string) override {}
    void write_Node_Output(int, int, double, int, std::string, std::string) override {}
    void write_Node_Output(int, int, std::vector<double>, int, std::string, std::string) override {}
    void write_GP_Data(int, int, std::vector<std::vector<double>>, int, boost::numeric::ublas::matrix<double>,
                       std::vector<int>, std::string, int, int) override {}
    void prepare_Output_Files() override {}
    void print_Output_Block(std::string&) override {}
};

}  // namespace olvex_test

#endif
