// XML files read into a plain tree: the tree of a small document, and the
// files that must fail (not XML, nesting past the limit, external entities,
// entity expansion past the limit) with a reason and an empty tree.
#include "platform/plmxml/xml_tree_reader.h"
#include "support/test_output_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs read_xml_file_tree on small files written for the purpose and checks the node tree, the
// result code and the reason text that come back. The fixture gives a test its own directory:
// SetUp empties and creates it before the body, write puts documents into it and returns their
// paths, and TearDown removes it. nested builds documents of a chosen depth for the limit checks.
// Where a read should fail, the tests look at the output node too, where type 0 stands for an
// empty tree.
class XmlTreeReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id is part of the name, so two runs of the same test at the same time do not
        // delete each other's files.
        dir_ = std::string(KW_TEST_OUTPUT_DIR) + "/xml_tree_" + info->name() + "_" + std::to_string(getpid());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text) const {
        const std::string p = dir_ + "/" + name;
        // The unnamed stream closes at the end of this statement, so the text is complete before
        // the path goes to the reader. A second call with the same name replaces the earlier text.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::string dir_;
};

// Wraps the text x in depth elements: nested(2) is an a element inside another, with x in the
// inner one.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    text += "x";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

TEST_F(XmlTreeReaderTest, SmallDocumentBecomesItsTree) {
    const std::string file = write("d.xml",
                                   "<?xml version=\"1.0\"?>\n<Root k=\"v\" n=\"&amp;2\"><!-- c --><E>text</E>"
                                   "<![CDATA[raw]]></Root>\n");
    XmlTreeNode root;
    std::string why;
    ASSERT_EQ(XML_READ_OK, read_xml_file_tree(file.c_str(), &root, &why)) << why;
    EXPECT_EQ(XML_ELEMENT_NODE, root.type);
    EXPECT_EQ("Root", root.name);
    ASSERT_EQ(2u, root.attributes.size());
    EXPECT_EQ(XML_ATTRIBUTE_NODE, root.attributes[0].type);
    EXPECT_EQ("k", root.attributes[0].name);
    EXPECT_EQ("v", root.attributes[0].value);
    // Values arrive with their references resolved: the escaped ampersand and the 2 in the file
    // are the two characters &2 in the tree.
    EXPECT_EQ("&2", root.attributes[1].value);
    // The input has no white space between the children of Root, so no extra text nodes are
    // expected among the three.
    ASSERT_EQ(3u, root.children.size());
    EXPECT_EQ(XML_COMMENT_NODE, root.children[0].type);
    EXPECT_EQ(XML_ELEMENT_NODE, root.children[1].type);
    ASSERT_EQ(1u, root.children[1].children.size());
    EXPECT_EQ(XML_TEXT_NODE, root.children[1].children[0].type);
    EXPECT_TRUE(root.children[1].children[0].has_value);
    EXPECT_EQ("text", root.children[1].children[0].value);
    EXPECT_EQ(XML_CDATA_SECTION_NODE, root.children[2].type);
}

TEST_F(XmlTreeReaderTest, NestingUpToTheLimitIsRead) {
    XmlTreeNode root;
    std::string why;
    // The root is at depth 0, so XML_TREE_MAX_DEPTH + 1 elements reach the limit.
    ASSERT_EQ(XML_READ_OK, read_xml_file_tree(write("ok.xml", nested(XML_TREE_MAX_DEPTH + 1)).c_str(), &root, &why))
        << why;
    EXPECT_EQ(XML_READ_TOO_DEEP,
              read_xml_file_tree(write("deep.xml", nested(XML_TREE_MAX_DEPTH + 2)).c_str(), &root, &why));
    EXPECT_NE(std::string::npos, why.find("deeper")) << why;
    // root still held the tree of the successful read above, so type 0 shows that a failed read
    // clears the node it was given.
    EXPECT_EQ(0, root.type);
    EXPECT_EQ(XML_READ_TOO_DEEP, read_xml_file_tree(write("deeper.xml", nested(100000)).c_str(), &root, &why));
}

TEST_F(XmlTreeReaderTest, BadFilesFailWithAReason) {
    // This file exists, so the two external entity cases below cannot fail merely because their
    // target is missing.
    const std::string secret = write("secret.txt", "the secret");
    // Eight levels of entities, each ten references to the one before:
    // 10^7 expansions if nothing stopped them.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    // Entity b stands for ten times a, which is 100 characters, and each later letter for ten
    // times the one before, so h would come to 10^8 characters. The cast turns e - 1, an int, back
    // into a letter.
    for (char e = 'b'; e <= 'h'; ++e) {
        std::string refs;
        for (int k = 0; k < 10; ++k) refs += std::string("&") + char(e - 1) + ";";
        laughs += std::string("<!ENTITY ") + e + " \"" + refs + "\">\n";
    }
    laughs += "]>\n<r>&h;</r>\n";
    struct Case {
        const char* what;
        std::string text;
        XmlReadFailure failure;
    };
    // The binary case passes its length of 10, because a string made from the literal alone would
    // end at the first zero byte and lose the last two.
    const Case cases[] = {
        {"not XML", "this is not XML\n", XML_READ_NOT_WELL_FORMED},
        {"empty", "", XML_READ_NOT_WELL_FORMED},
        {"unclosed element", "<a><b></a>", XML_READ_NOT_WELL_FORMED},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), XML_READ_NOT_WELL_FORMED},
        {"external general entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secret + "\">]>\n<a>&x;</a>\n",
         XML_READ_NOT_WELL_FORMED},
        {"external parameter entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]>\n<a/>\n",
         XML_READ_NOT_WELL_FORMED},
        {"entity expansion past the limit", laughs, XML_READ_NOT_WELL_FORMED},
    };
    // root and why are new for each case, so a leftover from the case before cannot satisfy the
    // checks.
    for (const Case& c : cases) {
        XmlTreeNode root;
        std::string why;
        const XmlReadFailure got = read_xml_file_tree(write("bad.xml", c.text).c_str(), &root, &why);
        EXPECT_NE(XML_READ_OK, got) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(0, root.type) << c.what;
        EXPECT_TRUE(root.children.empty()) << c.what;
    }
    XmlTreeNode root;
    std::string why;
    EXPECT_NE(XML_READ_OK, read_xml_file_tree((dir_ + "/missing.xml").c_str(), &root, &why));
    EXPECT_FALSE(why.empty());
    // A null path must be answered with a result code, not dereferenced.
    EXPECT_EQ(XML_READ_OTHER, read_xml_file_tree(nullptr, &root, &why));
}

TEST_F(XmlTreeReaderTest, ExternalDtdIsNotFetched) {
    // A DOCTYPE naming an outside DTD that does not exist: it is not loaded,
    // so the document reads as if it had none.
    const std::string file =
        write("d.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"" + dir_ + "/none.dtd\">\n<a b=\"1\"/>\n");
    XmlTreeNode root;
    std::string why;
    ASSERT_EQ(XML_READ_OK, read_xml_file_tree(file.c_str(), &root, &why)) << why;
    EXPECT_EQ("a", root.name);
}

}  // namespace
