// Buffered numeric text files: header once, numbers with ten significant
// digits, append on each flush.

#include "unit/output/WriterTestSupport.h"

#include "output/TextFileBuffer.h"
#include "support/LogCapture.h"

#include <unistd.h>

namespace {

namespace ublas = boost::numeric::ublas;

// Checks TextFileBuffer against real files in a scratch folder, comparing exact file contents.
// Vectors and matrices go in under a path and are held in memory until flush, while create_File
// touches the disk at once. A flush writes the registered headers first, then the rows path by
// path, and appends to whatever the file already holds. Only the first flush writes headers, so
// the order of appends and flushes decides what a test expects. The last test covers failures,
// where opening or writing a file ends the run.
ublas::vector<double> vec(std::initializer_list<double> values) {
    ublas::vector<double> v(values.size());
    size_t i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

class TextFiles : public writers_test::ScratchDir {};

TEST_F(TextFiles, FirstHeaderOnceThenEveryRowAppendedOnEachFlush) {
    TextFileBuffer buffer(10);
    const std::string curve = path("curve.dat");
    buffer.create_File(curve);
    EXPECT_TRUE(exists("curve.dat"));
    buffer.append_Vector_Row(curve, "# step  lambda\n", vec({1, 0.5}));
    // The path already has a header, so this one is dropped and only the row is kept. Ten
    // significant digits turn 1234567.8912345 into 1234567.891.
    buffer.append_Vector_Row(curve, "# another header\n", vec({2, 1234567.8912345}));
    EXPECT_EQ(read("curve.dat"), "");  // nothing before the flush
    buffer.flush();
    EXPECT_EQ(read("curve.dat"), "# step  lambda\n  1  0.5\n  2  1234567.891\n");
    // Later flushes append rows only; a header registered now is never written.
    buffer.append_Vector_Row(curve, "# late header\n", vec({3, 1e-5}));
    // An empty vector still ends its line, which gives the blank line at the end of the expected
    // text.
    buffer.append_Vector_Row(curve, "", vec({}));
    buffer.flush();
    EXPECT_EQ(read("curve.dat"), "# step  lambda\n  1  0.5\n  2  1234567.891\n  3  1e-05\n\n");
}

TEST_F(TextFiles, NumbersUseTheGeneralNotationWithTheBuffersPrecision) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.5, "0.5"},
                          {1234567.8912345, "1234567.891"},
                          {-2.0, "-2"},
                          {0.0001, "0.0001"},
                          {0.00001234, "1.234e-05"},
                          {12345678901.0, "1.23456789e+10"},
                          {1.0 / 3.0, "0.3333333333"}};
    TextFileBuffer buffer(10);
    std::string expected;
    for (const Case& c : cases) {
        // Each call adds a one-element column, hence one line per case in call order. The path was
        // not given to create_File, so the flush itself brings the file into being.
        buffer.append_Vector_Column(path("col.dat"), "", vec({c.value}));
        expected += std::string("  ") + c.text + "\n";
    }
    buffer.flush();
    EXPECT_EQ(read("col.dat"), expected);
}

TEST_F(TextFiles, HeadersOfAllFilesComeFirstAndFilesAreWrittenInByteOrder) {
    // Two names of one file make the order of the writes visible:
    // "..././x.dat" sorts before ".../x.dat" byte-wise ('.' < 'x').
    TextFileBuffer buffer(10);
    buffer.append_Vector_Row(path("x.dat"), "H-second\n", vec({2}));
    // The buffer keys on the path as spelled, so this counts as a second file with its own header.
    // It is appended last yet written first, and both headers precede both rows because the
    // headers get a pass of their own.
    buffer.append_Vector_Row(prefix + "./x.dat", "H-first\n", vec({1}));
    buffer.flush();
    EXPECT_EQ(read("x.dat"), "H-first\nH-second\n  1\n  2\n");

    // Upper case sorts before lower case.
    TextFileBuffer cased(10);
    cased.append_Vector_Row(path("a.dat"), "# a\n", vec({1}));
    cased.append_Vector_Row(path("B.dat"), "# B\n", vec({2}));
    // Rows of one path stay in call order even with another path's row between them, so a.dat gets
    // 1 and then 3.
    cased.append_Vector_Row(path("a.dat"), "# ignored\n", vec({3}));
    cased.flush();
    EXPECT_EQ(read("a.dat"), "# a\n  1\n  3\n");
    EXPECT_EQ(read("B.dat"), "# B\n  2\n");
}

TEST_F(TextFiles, AFlushOnAnEmptyBufferUsesUpTheHeaders) {
    TextFileBuffer buffer(10);
    // The header phase ends for the whole buffer, not per path: even a file first named after this
    // flush gets no header.
    buffer.flush();
    buffer.append_Vector_Row(path("late.dat"), "# never\n", vec({7}));
    buffer.flush();
    EXPECT_EQ(read("late.dat"), "  7\n");
}

TEST_F(TextFiles, MatricesOneLinePerRowAndNothingForNoRows) {
    TextFileBuffer buffer(10);
    ublas::matrix<double> m(2, 3);
    for (unsigned i = 0; i < 2; ++i)
        for (unsigned j = 0; j < 3; ++j) m(i, j) = 10.0 * i + j + 0.25;
    buffer.create_File(path("A_mtx.dat"));
    buffer.append_Matrix(path("A_mtx.dat"), "% A\n", m);
    // Zero rows add no text at all, unlike the empty vector row, which still leaves a blank line.
    buffer.append_Matrix(path("A_mtx.dat"), "", ublas::matrix<double>(0, 3));
    buffer.append_Matrix(path("A_mtx.dat"), "", 1, 2, m);  // the leading 1 x 2 block
    buffer.flush();
    EXPECT_EQ(read("A_mtx.dat"), "% A\n  0.25  1.25  2.25\n  10.25  11.25  12.25\n  0.25  1.25\n");
    // Three rows are requested from a matrix that has two. The call is rejected while appending,
    // before any flush.
    OLVEX_EXPECT_FATAL(buffer.append_Matrix(path("A_mtx.dat"), "", 3, 1, m), "Error in TextFileBuffer::append_Matrix:");
}

TEST_F(TextFiles, CreateFileEmptiesAndAppendModeKeepsWhatIsThere) {
    write("old.dat", "old\n");
    write("kept.dat", "kept\n");
    TextFileBuffer buffer(10);
    // create_File empties old.dat. kept.dat skips that call, so its old line stays and the header
    // follows it, even though the file is not empty.
    buffer.create_File(path("old.dat"));
    buffer.append_Vector_Row(path("old.dat"), "# h\n", vec({1}));
    buffer.append_Vector_Row(path("kept.dat"), "# h\n", vec({2}));
    buffer.flush();
    EXPECT_EQ(read("old.dat"), "# h\n  1\n");
    EXPECT_EQ(read("kept.dat"), "kept\n# h\n  2\n");
}

TEST_F(TextFiles, DestroyingWithPendingTextWritesNothing) {
    {
        // The inner scope destroys the buffer before the check. Pending text is dropped, so
        // callers have to flush before the buffer goes away.
        TextFileBuffer buffer(10);
        buffer.append_Vector_Row(path("lost.dat"), "# h\n", vec({1}));
    }
    EXPECT_FALSE(exists("lost.dat"));
}

// Curves and histories must not be lost silently: a file that cannot be
// created or written ends the run, naming the file and the system's reason.
TEST_F(TextFiles, AFileThatCannotBeWrittenEndsTheRun) {
    // The folder "missing" does not exist in the scratch folder, so opening the file fails
    // whatever the user's permissions are.
    const std::string bad = path("missing/curve.dat");
    OLVEX_EXPECT_FATAL(TextFileBuffer(10).create_File(bad),
                       "Error in TextFileBuffer::create_File:\n.*File '" + bad +
                           "' could not be opened for writing: No such file or directory.\n.*Exit!");
    // Without create_File the path is first opened by the flush, so the same bad path is reported
    // from there and not from the append.
    OLVEX_EXPECT_FATAL(
        {
            TextFileBuffer buffer(10);
            buffer.append_Vector_Row(bad, "# h\n", vec({1}));
            buffer.flush();
        },
        "Error in TextFileBuffer::flush:\n.*File '" + bad + "' could not be opened for writing");
    // A full disk: the write itself fails.
    ASSERT_EQ(symlink("/dev/full", path("full.dat").c_str()), 0);
    // Opening /dev/full succeeds and only writing to it fails, so this reaches the write check
    // that the missing folder cannot reach.
    OLVEX_EXPECT_FATAL(
        {
            TextFileBuffer buffer(10);
            buffer.append_Vector_Row(path("full.dat"), "# h\n", vec({1}));
            buffer.flush();
        },
        "File '" + path("full.dat") + "' could not be written: No space left on device.\n.*Exit!");
}

}  // namespace
