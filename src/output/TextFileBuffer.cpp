#include "output/TextFileBuffer.h"

#include "output/CheckedFile.h"
#include "output/LogSinks.h"

#include <sstream>

TextFileBuffer::TextFileBuffer(int precision_) : precision(precision_), headers_written(false) {}

TextFileBuffer::~TextFileBuffer() {}

void TextFileBuffer::create_File(const std::string& file_name) {
    checked_file::empty_File(file_name, "TextFileBuffer::create_File");
}

void TextFileBuffer::register_Header(const std::string& file_name, const std::string& header) {
    headers.insert(std::make_pair(file_name, header));  // keeps an existing entry
}

void TextFileBuffer::append_Vector_Row(const std::string& file_name, const std::string& header,
                                       const boost::numeric::ublas::vector<double>& values) {
    register_Header(file_name, header);
    std::ostringstream s;
    s.precision(precision);
    for (size_t i = 0; i < values.size(); ++i) s << "  " << values(i);
    s << "\n";
    pending_texts[file_name] += s.str();
}

void TextFileBuffer::append_Matrix(const std::string& file_name, const std::string& header,
                                   const boost::numeric::ublas::matrix<double>& matrix) {
    append_Matrix(file_name, header, static_cast<int>(matrix.size1()), static_cast<int>(matrix.size2()), matrix);
}

void TextFileBuffer::append_Matrix(const std::string& file_name, const std::string& header, int rows,
                                   int columns, const boost::numeric::ublas::matrix<double>& matrix) {
    register_Header(file_name, header);
    if (rows < 0 || columns < 0 || static_cast<size_t>(rows) > matrix.size1() ||
        static_cast<size_t>(columns) > matrix.size2()) {
        OLVEX_FAIL_LINES(
            olvex_log::heading("TextFileBuffer::append_Matrix"),
            olvex_log::format("%d x %d values asked of a %d x %d matrix for file '%s'! Exit!", rows, columns,
                              static_cast<int>(matrix.size1()), static_cast<int>(matrix.size2()), file_name.c_str()));
    }
    std::ostringstream s;
    s.precision(precision);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) s << "  " << matrix(i, j);
        s << "\n";
    }
    pending_texts[file_name] += s.str();
}

void TextFileBuffer::append_Vector_Column(const std::string& file_name, const std::string& header,
                                          const boost::numeric::ublas::vector<double>& values) {
    register_Header(file_name, header);
    std::ostringstream s;
    s.precision(precision);
    for (size_t i = 0; i < values.size(); ++i) s << "  " << values(i) << "\n";
    pending_texts[file_name] += s.str();
}

void TextFileBuffer::append_To_File(const std::string& file_name, const std::string& text) const {
    checked_file::append_Text(file_name, text, "TextFileBuffer::flush");
}

void TextFileBuffer::flush() {
    if (!headers_written)
        for (const auto& header : headers) append_To_File(header.first, header.second);
    headers_written = true;
    for (const auto& text : pending_texts) append_To_File(text.first, text.second);
    pending_texts.clear();
    headers.clear();
}
