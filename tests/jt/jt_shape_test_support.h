// Test support of the JT shape writers: the JT output fixture with every
// message level on and the JT toolkit layer set up, a block that the test's
// entities go into, and a part written as a JT file and read back through
// the in-tree reader.
#ifndef KW_TESTS_JT_JT_SHAPE_TEST_SUPPORT_H
#define KW_TESTS_JT_JT_SHAPE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include "base/run_options.h"
#include "jt/jt_output_test_support.h"
#include "platform/jtk/jt_file_writer.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "support/jt_reader.h"

class JtShapeTest : public JtOutputTest {
protected:
    void SetUp() override {
        JtOutputTest::SetUp();
        run_options.info = 1;
        run_options.warnings = 1;
        run_options.errors = 1;
        JtkEntityFactory::init(1, 0, nullptr);
    }
    void TearDown() override {
        JtkEntityFactory::fini();
        JtOutputTest::TearDown();
    }
    // Writes the part as a JT file and reads it back into file.
    void write_and_read(JtkPart* part, jtread::File& file) {
        JtWriteRequest request;
        request.top = part;
        request.outputDir = dir_;
        JtWriteResult result;
        ASSERT_EQ(1, writeJtFiles(request, result));
        ASSERT_EQ("", jtread::readFile(result.files.front(), file));
    }

    TestBlock block_;   // the test's entities
};

#endif
