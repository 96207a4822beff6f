#ifndef OLVEX_OUTPUT_TEXTFILEBUFFER_H
#define OLVEX_OUTPUT_TEXTFILEBUFFER_H

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <map>
#include <string>

// Plain numeric text files (curves, matrices, iteration histories).
//
// Text is collected per file name in memory and appended to the files on
// flush. Each file gets a header text at its top, once: the headers reach the
// files only at the first flush of a buffer object, and the header of a file
// is the first one given since the last flush. Numbers are written in the
// general notation with `precision` significant digits, each preceded by two
// blanks. A file that cannot be created or written ends the run.
class TextFileBuffer {
public:
    explicit TextFileBuffer(int precision);
    ~TextFileBuffer();

    // Creates the file empty, or empties it.
    void create_File(const std::string& file_name);
    // One line: the values of the vector.
    void append_Vector_Row(const std::string& file_name, const std::string& header,
                           const boost::numeric::ublas::vector<double>& values);
    // One line per row of the matrix.
    void append_Matrix(const std::string& file_name, const std::string& header,
                       const boost::numeric::ublas::matrix<double>& matrix);
    // One line per row of the leading rows x columns block of the matrix.
    void append_Matrix(const std::string& file_name, const std::string& header, int rows, int columns,
                       const boost::numeric::ublas::matrix<double>& matrix);
    // One line per value of the vector.
    void append_Vector_Column(const std::string& file_name, const std::string& header,
                              const boost::numeric::ublas::vector<double>& values);
    // Writes the headers (first flush only) and every pending text, then
    // clears both.
    void flush();

private:
    void register_Header(const std::string& file_name, const std::string& header);
    void append_To_File(const std::string& file_name, const std::string& text) const;

    std::map<std::string, std::string> pending_texts;
    std::map<std::string, std::string> headers;
    int precision;
    bool headers_written;
};

#endif
