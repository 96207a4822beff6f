#ifndef OLVEX_MATH_GLOBALMATRIXBASIS_H
#define OLVEX_MATH_GLOBALMATRIXBASIS_H

#include <string>
#include <vector>

class GlobalVectorBasis;
class ElementBasis;
class Domain;
class Contact;

// The interface of every global (system) matrix: stiffness, mass, tangent and
// their combinations over the equation numbers of the free degrees of freedom.
//
// Index conventions:
//  - sparse storages (below GlobalSparseMatrixBasis): one-based equation
//    numbers 1..n for rows and columns; only the upper triangle (row <= col)
//    is stored and addressed;
//  - dense storage (below GlobalDenseMatrixBasis): zero-based indices.
class GlobalMatrixBasis {
public:
    GlobalMatrixBasis() = default;
    virtual ~GlobalMatrixBasis() = default;
    GlobalMatrixBasis(const GlobalMatrixBasis&) = delete;
    GlobalMatrixBasis& operator=(const GlobalMatrixBasis&) = delete;

    // Every stored entry := value.
    virtual void set_All_Values(double value) = 0;
    // Every stored entry *= factor.
    virtual void scale_With(double factor) = 0;
    // entry (row, col) += value.
    virtual void add_Value_At(int row, int col, double value) = 0;
    // entry (rows[k], cols[k]) += values[k] for k = 0 .. count-1 in turn:
    // the additions of add_Value_At one after the other, which the default
    // makes.
    virtual void add_Values_At(const int* rows, const int* cols, const double* values, int count);
    // entry (row, col) := value.
    virtual void set_Value_At(int row, int col, double value) = 0;
    // Called by analyses after assembly; does nothing.
    virtual void finalize() {}
    // this := this + factor * other; other must have the same storage.
    virtual void add(double factor, GlobalMatrixBasis* other) = 0;
    // A value formed from the factorized matrix. The default logs an error
    // and returns 0.0 (the run goes on).
    virtual double det();
    // Whether the matrix factorizes itself in place (factorize) and solves
    // with backSubstitutionWith.
    virtual bool is_Factorizable() = 0;
    // Solves with the factorized matrix. The default logs and ends the run.
    virtual void backSubstitutionWith(GlobalVectorBasis* rhs, GlobalVectorBasis* solution);
    // Reads one entry. No storage provides it: logs and ends the run.
    virtual double get_Value_At(int row, int col);

    int get_NRows() const { return nRows; }
    int get_NCols() const { return nCols; }

    // What the assembly leaves out of each row with the columns of DOFs
    // held by a support: per equation (one-based `row`) six sums of the
    // element entries in those columns, `slot` 0 to 2 over the held
    // DISP_X, _Y, _Z, 3 to 5 each entry times the motion of its held node
    // under a unit rotation about x, y, z through the row's node. With them
    // a row beside a support sums to the rounding of its entries under a
    // rigid motion, as every other row does. They stand while the values
    // are what the elements added: any other change of the values drops
    // them.
    void add_Held_Sum(int row, int slot, double value) {
        const std::size_t rows = static_cast<std::size_t>(nRows);
        if (held_Sums.size() != 6 * rows) held_Sums.assign(6 * rows, 0.0);
        if (row >= 1 && row <= nRows)
            held_Sums[6 * static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(slot)] += value;
    }
    // Six per equation, or empty where they are not known.
    const std::vector<double>& get_Held_Sums() const { return held_Sums; }
    void copy_Held_Sums(const GlobalMatrixBasis& from) { held_Sums = from.held_Sums; }

protected:
    void drop_Held_Sums() { std::vector<double>().swap(held_Sums); }

    int nRows = 0;
    int nCols = 0;
    std::vector<double> held_Sums;
};

// Base of the symmetric sparse storages (compressed columns, compressed rows,
// skyline). The pattern is learnt in a dry run over the elements before the
// first value is assembled; afterwards only values change.
class GlobalSparseMatrixBasis : public GlobalMatrixBasis {
public:
    GlobalSparseMatrixBasis() = default;
    ~GlobalSparseMatrixBasis() override = default;

    // New matrix of the same storage and pattern; values copied when
    // copy_values is true, else 0.0. The caller owns it.
    // The default logs and ends the run.
    virtual GlobalSparseMatrixBasis* give_Copy(bool copy_values);
    // The same with the pattern shared where the storage can share it (one
    // pattern for the matrices of one structure, e.g. a stiffness and its
    // mass); the default makes a give_Copy.
    virtual GlobalSparseMatrixBasis* give_Copy_Sharing_Pattern(bool copy_values) { return give_Copy(copy_values); }
    // No storage provides it: logs and ends the run.
    virtual GlobalSparseMatrixBasis* give_Identity();
    // Registers position (row, col), one-based, row <= col, during the dry
    // run. Repeats are accepted.
    virtual void add_Storage_Pos_To_Matrix(int row, int col) = 0;
    // Registers (rows[k], cols[k]) for k = 0 .. count-1, in order.
    virtual void add_Storage_Pos_To_Matrix_Array(int* rows, int* cols, int count);
    // Registers the positions of an element whose DOFs have one equation
    // each, eqs[0 .. count-1] in the element's DOF order: every pair
    // (eqs[I], eqs[J]) with eqs[J] >= eqs[I], I the outer and J the inner
    // index. The same registrations, in the same order, as those pairs given
    // to add_Storage_Pos_To_Matrix_Array, which the default does.
    virtual void add_Storage_Block(const int* eqs, int count);
    // Factorizes in place and returns the matrix itself.
    // The default logs and ends the run.
    virtual GlobalSparseMatrixBasis* factorize();

    void backSubstitutionWith(GlobalVectorBasis* rhs, GlobalVectorBasis* solution) override;

    int get_Nnz() const { return nnz; }

    // Joins the elements of the domains (domain after domain, each in its
    // order) and then the contact elements each contact definition holds now
    // (definition after definition) into one new list.
    static std::vector<ElementBasis*> collect_Elements(std::vector<Domain*> domains,
                                                       std::vector<Contact*> contacts);

protected:
    // Steps shared by every dry-run constructor: logs start_line, asks every
    // element in list order to register its positions in this matrix
    // (ElementBasis::add_Storage_Pos_To_Matrix(this)), then logs done_format
    // (one "%f" for the elapsed seconds) and a line " ".
    void run_Dry_Run(const std::vector<ElementBasis*>& elements, const char* start_line,
                     const char* done_format);
    // Called by run_Dry_Run after the first element has registered its
    // positions, with the number of elements in all: a storage that keeps
    // its registrations may size their lists once from it. No-op here.
    virtual void plan_Registrations(std::size_t /*elements*/) {}
    // The lines of a fatal error for a storage position (row, col) that
    // add_Storage_Pos_To_Matrix of `where` refuses: the pattern is closed, or
    // the position lies outside the equation numbering (which counts from 1).
    static std::vector<std::string> closed_Pattern_Lines(const char* where, int row, int col);
    static std::vector<std::string> invalid_Position_Lines(const char* where, int row, int col);

    int nnz = 0;
};

#endif
