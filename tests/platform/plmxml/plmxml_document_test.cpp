// PLM XML document layer: what Save writes (identifiers in document order,
// references as ids or "#id", the placement column by column, the schema's
// date), the saves that must fail without leaving a file behind, and the
// XML writer module, loaded at the first save and not before.
#include "platform/plmxml/plmxml_document.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/plmxml/plmxml_writer_module.h"
#include "support/own_process.h"
#include "support/test_output_dir.h"

namespace {

std::string test_dir(const char* name) {
    const std::string dir = std::string(KW_TEST_OUTPUT_DIR) + "/plmxml_document_" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether a file whose name holds part is mapped into this process.
bool mapped(const char* part) { return read_file("/proc/self/maps").find(part) != std::string::npos; }

// A document with a root view, one instance placed at (0.1, 0.2, 0.3) and the
// view it places.
struct SmallDocument {
    plmxml60::Document document;
    plmxml60::ProductRevisionView* root = nullptr;
    plmxml60::ProductRevisionView* part = nullptr;
    plmxml60::ProductInstance* instance = nullptr;
    SmallDocument() {
        document.SetAuthor("me");
        document.SetDate("07/03/2026");
        document.SetTime("09:05:01");
        plmxml60::InstanceGraph* graph = document.AddProductDef()->AddInstanceGraph();
        root = new plmxml60::ProductRevisionView();
        root->SetName("root");
        graph->AddStructureRevisionView(root);
        graph->AddRootRef(root);
        instance = new plmxml60::ProductInstance();
        graph->AddInstance(instance);
        root->AddInstanceRef(instance);
        const double m[16] = {1, 0, 0, 0.1, 0, 1, 0, 0.2, 0, 0, 1, 0.3, 0, 0, 0, 1};
        plmxml_api::Transf t;
        t.FromMatrix4x4(m);
        instance->AddTransform()->SetContent(t);
        part = new plmxml60::ProductRevisionView();
        graph->AddStructureRevisionView(part);
        instance->SetPartURI(plmxml_api::Handle(part));
    }
};

TEST(PlmxmlDocument, SavedText) {
    SmallDocument d;
    const std::string dir = test_dir("saved");
    const std::string path = dir + "/a.plmxml";
    const plmxml_api::Result r = d.document.Save(path.c_str());
    ASSERT_FALSE(r.HasError()) << r.GetMessage();
    const std::string text = read_file(path);
    EXPECT_NE(text.find("<PLMXML xmlns=\"http://www.plmxml.org/Schemas/PLMXMLSchema\""), std::string::npos);
    EXPECT_NE(text.find("date=\"2026-03-07\""), std::string::npos);
    EXPECT_NE(text.find("time=\"09:05:01\""), std::string::npos);
    EXPECT_NE(text.find("<InstanceGraph id=\"id3\" rootRefs=\"id4\">"), std::string::npos);
    EXPECT_NE(text.find("instanceRefs=\"id5\""), std::string::npos);
    EXPECT_NE(text.find("<ProductInstance id=\"id5\" partRef=\"#id7\">"), std::string::npos);
    EXPECT_NE(text.find(">1 0 0 0 0 1 0 0 0 0 1 0 0.1 0.2 0.3 1</Transform>"), std::string::npos);
    EXPECT_EQ(d.instance->Children()[0]->Matrix()->At(0, 3), 0.1);
    // Only the finished file is in the directory.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST(PlmxmlDocument, MarkupInTextsIsEscaped) {
    SmallDocument d;
    d.part->SetName("a<b & \"c\"");
    std::string text;
    ASSERT_FALSE(d.document.Serialize(&text).HasError());
    EXPECT_NE(text.find("name=\"a&lt;b &amp; &quot;c&quot;\""), std::string::npos);
}

TEST(PlmxmlDocument, SavesThatFail) {
    const std::string dir = test_dir("fail");
    struct Case {
        const char* what;
        void (*spoil)(SmallDocument&);
        const char* message;
    };
    const Case cases[] = {
        {"not UTF-8", [](SmallDocument& d) { d.part->SetName("x\xC3"); }, "is not UTF-8"},
        {"overlong", [](SmallDocument& d) { d.part->SetName("\xC0\xAF"); }, "is not UTF-8"},
        {"control", [](SmallDocument& d) { d.part->SetName("a\x01"); }, "control character 1"},
        {"dangling", [](SmallDocument& d) {
             static plmxml60::ProductRevisionView outside;
             d.instance->SetPartURI(plmxml_api::Handle(&outside));
         }, "not part of the document"},
    };
    for (const Case& c : cases) {
        SmallDocument d;
        c.spoil(d);
        const std::string path = dir + "/" + c.what + ".plmxml";
        const plmxml_api::Result r = d.document.Save(path.c_str());
        ASSERT_TRUE(r.HasError()) << c.what;
        EXPECT_NE(std::string(r.GetMessage()).find(c.message), std::string::npos) << r.GetMessage();
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    SmallDocument d;
    EXPECT_TRUE(d.document.Save((dir + "/missing/a.plmxml").c_str()).HasError());
    EXPECT_TRUE(d.document.Save("").HasError());
    EXPECT_TRUE(d.document.Save(nullptr).HasError());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(PlmxmlDocument, FullDiskFailsAndKeepsTheEarlierFile) {
    // A file size limit stands for a full disk; with SIGXFSZ ignored the
    // write reports the error instead of ending the process.
    const std::string dir = test_dir("full");
    const std::string path = dir + "/a.plmxml";
    {
        std::ofstream(path) << "earlier";
    }
    KW_IN_OWN_PROCESS({
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {64, 64};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        SmallDocument d;
        const plmxml_api::Result r = d.document.Save(path.c_str());
        EXPECT_TRUE(r.HasError());
        EXPECT_NE(std::string(r.GetMessage()).find("unable to write"), std::string::npos) << r.GetMessage();
    });
    EXPECT_EQ(read_file(path), "earlier");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST(PlmxmlDocument, XmlLibraryLoadsAtTheFirstSave) {
    // The program links neither Xerces-C nor the module: both come with the
    // first save, and stay for the saves after it.
    const std::string dir = test_dir("first_save");
    KW_IN_OWN_PROCESS({
        EXPECT_FALSE(mapped(KW_PLMXML_WRITER_MODULE));
        EXPECT_FALSE(mapped("libxerces-c"));
        SmallDocument d;
        std::string text;
        ASSERT_FALSE(d.document.Serialize(&text).HasError());
        EXPECT_TRUE(mapped(KW_PLMXML_WRITER_MODULE));
        EXPECT_TRUE(mapped("libxerces-c"));
        const std::string path = dir + "/a.plmxml";
        ASSERT_FALSE(d.document.Save(path.c_str()).HasError());
        EXPECT_EQ(read_file(path), text);
    });
}

TEST(PlmxmlDocument, MissingWriterModuleFailsEverySave) {
    // A save without its module says which file could not be loaded, leaves
    // no file behind and keeps an earlier one; so does each save after it.
    const std::string dir = test_dir("no_module");
    const std::string kept = dir + "/kept.plmxml";
    {
        std::ofstream(kept) << "earlier";
    }
    KW_IN_OWN_PROCESS({
        plmxml_set_writer_module_stand_in("libkw_no_such_writer_module.so");
        for (int save = 0; save < 2; ++save) {
            SmallDocument d;
            for (const std::string& path : {kept, dir + "/new.plmxml"}) {
                const plmxml_api::Result r = d.document.Save(path.c_str());
                ASSERT_TRUE(r.HasError());
                const std::string message = r.GetMessage();
                EXPECT_NE(message.find("the XML writer module could not be loaded"), std::string::npos) << message;
                EXPECT_NE(message.find("libkw_no_such_writer_module.so"), std::string::npos) << message;
            }
            std::string text = "left over";
            EXPECT_TRUE(d.document.Serialize(&text).HasError());
            EXPECT_TRUE(text.empty());
        }
        EXPECT_FALSE(mapped("libxerces-c"));
        plmxml_set_writer_module_stand_in(nullptr);
    });
    EXPECT_EQ(read_file(kept), "earlier");
    EXPECT_FALSE(std::filesystem::exists(dir + "/new.plmxml"));
}

TEST(PlmxmlDocument, LibraryWithoutTheWriterEntryIsRefused) {
    // A library of that name that is not this build's module (another build's,
    // of another entry number) is refused by name, not called.
    const std::string dir = test_dir("other_module");
    KW_IN_OWN_PROCESS({
        plmxml_set_writer_module_stand_in("libz.so.1");
        SmallDocument d;
        const plmxml_api::Result r = d.document.Save((dir + "/a.plmxml").c_str());
        ASSERT_TRUE(r.HasError());
        const std::string message = r.GetMessage();
        EXPECT_NE(message.find("libz.so.1 is not the XML writer module"), std::string::npos) << message;
        EXPECT_NE(message.find(KW_PLMXML_WRITER_ENTRY), std::string::npos) << message;
        plmxml_set_writer_module_stand_in(nullptr);
    });
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
