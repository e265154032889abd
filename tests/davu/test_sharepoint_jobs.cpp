// The SharePoint send service against the device-program stand-in: predefined jobs created,
// changed, cloned, tested and deleted, judged by the profile bytes of the stand-in's store and by
// the documents parsed back namespace-aware; the code tables both ways; refusals that write
// nothing; concurrent creations; the password's only place; and the resources over HTTP.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "send_test_support.hpp"

namespace {

using namespace kez::test;

const char kJobs[] = "/DevMgmt/SharePoint/PredefinedJobs/";
const char kPassword[] = "Pa55-w0rd-zq7";

std::string job(const std::string &members)
{
    return send_body("folder:PredefinedJob", members);
}

std::string display(const std::string &name)
{
    return "<dsd:DisplaySettings><dd:Name>" + name + "</dd:Name></dsd:DisplaySettings>";
}

std::string destination(const std::string &path, const std::string &credential, const std::string &user,
                        const std::string &password, const std::string &domain)
{
    return "<folder:SendFolderDestinations><folder:SendSharePointDestination><folder:SharePointPath>" + path +
           "</folder:SharePointPath><security:AuthenticationSettings><security:CredentialType>" + credential +
           "</security:CredentialType><security:WindowsAuthenticationSettings><dd:UserName>" + user +
           "</dd:UserName><dd:Password>" + password + "</dd:Password><dd3:DomainName>" + domain +
           "</dd3:DomainName></security:WindowsAuthenticationSettings></security:AuthenticationSettings>"
           "</folder:SendSharePointDestination></folder:SendFolderDestinations>";
}

const std::string kFullJob =
    "<dsd:ScanSettings><dd:Contrast>-3</dd:Contrast><dd:Exposure>7</dd:Exposure>"
    "<dd:ScanMediaSize>letter</dd:ScanMediaSize><dd:ScanPlexMode>Duplex</dd:ScanPlexMode></dsd:ScanSettings>"
    "<dsd:AttachmentSettings><dd:DSAttachmentSize>large</dd:DSAttachmentSize>"
    "<dd:DSColorPreference>grayscale</dd:DSColorPreference><dd:DSFileType>pdfa</dd:DSFileType>"
    "<dd:DSImageResolution>600dpi</dd:DSImageResolution><dd:MonochromeTiffCompression>G4</dd:MonochromeTiffCompression>"
    "<dd:FileNamePrefix>inv_</dd:FileNamePrefix></dsd:AttachmentSettings>" +
    destination("https://sp.example/sites/acct", "zq_simple_v1", "alice", kPassword, "CORP") + display("Invoices");

class SharePoint : public SendSim {
protected:
    // POSTs a job: its UUID, or "" when the POST failed.
    std::string post(const std::string &members)
    {
        const int rc = DAVU_PostSharePointDynPredefinedjobs(job(members).c_str());
        EXPECT_EQ(rc, 0);
        return rc == 0 ? std::string(DAVU_SP_GetPredefinedjobUUID()) : std::string();
    }
    SendDoc job_document(const std::string &id)
    {
        return SendDoc(id_document(DAVU_GetSharePointPredefinedJobs_id, id));
    }
    SendDoc list() { return SendDoc(document(DAVU_GetSharePointPredefinedjobs)); }
    std::string test_status()
    {
        char *out = nullptr;
        int length = 0;
        const int rc = DAVU_GetTestResultSharePointPredefinedJobs_id("", "", &out, &length);
        const std::string text = rc == 0 && out ? std::string(out, (size_t)length) : "";
        std::free(out);
        return SendDoc(text).text("/spts:TestResult/dsdyn:TestStatusCode");
    }
    // A store of jobs in the slots given, named after their slot, with UUIDs "uuid-<slot>".
    Profiles store_with(std::initializer_list<int> slots)
    {
        Profiles p(kSlots);
        for (int s : slots)
            p.make_job(s, "uuid-" + std::to_string(s), "job " + std::to_string(s));
        return p;
    }
};

// ---- the stand-in's profile calls --------------------------------------------------------------------

TEST_F(SharePoint, TheStandInTakesWholeStoresOfItsKindsOnly)
{
    std::vector<uint8_t> buf(KVCC_PROFILE_SP_JOBS_SIZE + 1, 0);
    int32_t result = 0;
    EXPECT_EQ(kvcc_read_H1_profile(fd, &result, 4, KVCC_PROFILE_TEST_RESULT), 0);
    EXPECT_EQ(result, -1);  // no test ran yet
    const struct {
        const char *what;
        int rc;
    } rows[] = {
        {"store 25 whole", kvcc_write_H1_profile(fd, buf.data(), KVCC_PROFILE_SP_JOBS_SIZE, KVCC_PROFILE_SP_JOBS)},
        {"store 25 cut", kvcc_write_H1_profile(fd, buf.data(), KVCC_PROFILE_SIZE, KVCC_PROFILE_SP_JOBS)},
        {"store 1 too long", kvcc_write_H1_profile(fd, buf.data(), KVCC_PROFILE_SIZE + 1, KVCC_PROFILE_USB_DEFAULT)},
        {"store 4 whole", kvcc_write_H1_profile(fd, buf.data(), KVCC_PROFILE_SIZE, KVCC_PROFILE_SP_DEFAULT)},
        {"the test result", kvcc_write_H1_profile(fd, buf.data(), 4, KVCC_PROFILE_TEST_RESULT)},
        {"unknown store read", kvcc_read_H1_profile(fd, buf.data(), 4, 7)},
        {"store 1 read past its end", kvcc_read_H1_profile(fd, buf.data(), KVCC_PROFILE_SIZE + 1, 1)},
        {"test of slot 20", kvcc_cmd_H1_profile(fd, KVCC_PROFILE_CMD_TEST, 20, nullptr)},
        {"command 2", kvcc_cmd_H1_profile(fd, 2, 0, nullptr)},
    };
    const int expected[] = {0, -1, -1, 0, -1, -1, -1, -1, -1};
    for (size_t k = 0; k < sizeof rows / sizeof rows[0]; ++k)
        EXPECT_EQ(rows[k].rc, expected[k]) << rows[k].what;
    sim.set_scenario("refuse_profile=0x8003\nsp_test_result=306\n");
    int verdict = 0;
    EXPECT_EQ(kvcc_cmd_H1_profile(fd, KVCC_PROFILE_CMD_TEST, 0, &verdict), -1);
    EXPECT_EQ(verdict, 0x8003);
    EXPECT_EQ(kvcc_read_H1_profile(fd, buf.data(), KVCC_PROFILE_SIZE, KVCC_PROFILE_SP_DEFAULT), -1);
    sim.set_scenario("sp_test_result=306\n");
    EXPECT_EQ(kvcc_cmd_H1_profile(fd, KVCC_PROFILE_CMD_TEST, 19, &verdict), 0);
    EXPECT_EQ(kvcc_read_H1_profile(fd, &result, 4, KVCC_PROFILE_TEST_RESULT), 0);
    EXPECT_EQ(result, 306) << sim.log();
}

// ---- creation and the job document ----------------------------------------------------------------

TEST_F(SharePoint, PostStoresEveryMemberAndTheJobReadsBack)
{
    const std::string id = post(kFullJob);
    ASSERT_EQ(id.size(), 36u);
    const Profiles p = jobs();
    EXPECT_EQ(p.number(0, 4), 7);
    EXPECT_EQ(p.text(0, 8), "Invoices");
    EXPECT_EQ(p.text(0, 176), "inv_");
    EXPECT_EQ(p.byte(0, 956), 1);
    EXPECT_EQ(p.byte(0, 957), 1);
    EXPECT_EQ(p.byte(0, 958), 3);
    EXPECT_EQ(p.word(0, 960), 600);
    EXPECT_EQ(p.byte(0, 962), 1);
    EXPECT_EQ(p.byte(0, 978), 1);
    EXPECT_EQ(p.byte(0, 982), 1);
    EXPECT_EQ(p.byte(0, 983), 1);
    EXPECT_EQ(p.word(0, 986), 7);
    EXPECT_EQ(p.word(0, 988), -3);
    EXPECT_EQ(p.text(0, 3088), kPassword);
    EXPECT_EQ(p.text(0, 3600), "https://sp.example/sites/acct");
    EXPECT_EQ(p.text(0, 4112), "alice");
    EXPECT_EQ(p.text(0, 4240), "CORP");
    EXPECT_EQ(p.text(0, 4368), kJobs + id);
    EXPECT_EQ(p.number(0, 4624), 3);
    EXPECT_TRUE(p.slot_empty(1));

    SendDoc x = job_document(id);
    ASSERT_TRUE(x.ok()) << x.error();
    const std::string j = "/folder:PredefinedJob/";
    EXPECT_EQ(x.text(j + "dsd:ScanSettings/dd:Exposure"), "7");
    EXPECT_EQ(x.text(j + "dsd:ScanSettings/dd:Contrast"), "-3");
    EXPECT_EQ(x.text(j + "dsd:ScanSettings/dd:OriginalContentOrientation"), "Portrait");
    EXPECT_EQ(x.text(j + "dsd:ScanSettings/dd:ScanMediaSize"), "letter");
    EXPECT_EQ(x.text(j + "dsd:ScanSettings/dd:ScanPlexMode"), "Duplex");
    const std::string a = j + "dsd:AttachmentSettings/";
    EXPECT_EQ(x.text(a + "dd:FileNamePrefix"), "inv_");
    EXPECT_EQ(x.text(a + "dd:DSColorPreference"), "grayscale");
    EXPECT_EQ(x.text(a + "dd:DSFileType"), "pdfa");
    EXPECT_EQ(x.text(a + "dd:DSImageResolution"), "600dpi");
    EXPECT_EQ(x.text(a + "dd:DSAttachmentSize"), "large");
    EXPECT_EQ(x.text(a + "dd:MonochromeTiffCompression"), "G4");
    EXPECT_EQ(x.text(a + "dsd:DSFileTypeIsEditable"), "true");
    EXPECT_EQ(x.text(a + "dd:FileNameIsEditable"), "false");
    EXPECT_EQ(x.text(j + "folder:IgnoreServerCertificates"), "true");
    const std::string d = j + "folder:SendFolderDestinations/folder:SendSharePointDestination/";
    EXPECT_EQ(x.text(d + "folder:SharePointPath"), "https://sp.example/sites/acct");
    const std::string w = d + "security:AuthenticationSettings/security:WindowsAuthenticationSettings/";
    EXPECT_EQ(x.text(d + "security:AuthenticationSettings/security:CredentialType"), "zq_simple_v1");
    EXPECT_EQ(x.text(w + "dd:UserName"), "alice");
    EXPECT_EQ(x.text(w + "dd3:DomainName"), "CORP");
    EXPECT_EQ(x.count(w + "dd:Password"), 1);
    EXPECT_EQ(x.text(w + "dd:Password"), "");
    EXPECT_EQ(x.text(j + "dsd:DisplaySettings/dd:Name"), "Invoices");
    EXPECT_EQ(x.text(j + "dd:ResourceURI"), kJobs + id);
}

TEST_F(SharePoint, NonAsciiTextsReadBackAsTheirCharacters)
{
    const std::string id = post(display("Rechnungen Müller"));
    EXPECT_EQ(jobs().text(0, 8), "Rechnungen M\xFCller");  // one byte per character
    SendDoc x = job_document(id);
    ASSERT_TRUE(x.ok()) << x.error();
    EXPECT_EQ(x.text("/folder:PredefinedJob/dsd:DisplaySettings/dd:Name"), "Rechnungen Müller");
}

// ---- code tables ----------------------------------------------------------------------------------

TEST_F(SharePoint, CodeTablesBothWays)
{
    const std::string id = post(display("codes"));
    const std::string a = "<dsd:AttachmentSettings>", a_end = "</dsd:AttachmentSettings>";
    const std::string s = "<dsd:ScanSettings>", s_end = "</dsd:ScanSettings>";
    struct Row {
        std::string member;           // the body's member, inside its settings element
        std::vector<std::pair<size_t, int>> bytes;  // profile bytes it stores (offset, value)
        std::string path;             // the document member read back
        std::string text;
    };
    const std::string at = "/folder:PredefinedJob/dsd:AttachmentSettings/dd:";
    const std::string st = "/folder:PredefinedJob/dsd:ScanSettings/dd:";
    auto att = [&](const std::string &m) { return a + m + a_end; };
    auto scan = [&](const std::string &m) { return s + m + s_end; };
    const Row rows[] = {
        {att("<dd:DSColorPreference>autoDetect</dd:DSColorPreference>"), {{956, 3}}, at + "DSColorPreference", "autoDetect"},
        {att("<dd:DSColorPreference>color</dd:DSColorPreference>"), {{956, 2}}, at + "DSColorPreference", "color"},
        {att("<dd:DSColorPreference>grayscale</dd:DSColorPreference>"), {{956, 1}}, at + "DSColorPreference", "grayscale"},
        {att("<dd:DSColorPreference>monochrome</dd:DSColorPreference>"), {{956, 0}}, at + "DSColorPreference", "monochrome"},
        {att("<dd:DSFileType>jpeg</dd:DSFileType>"), {{957, 0}}, at + "DSFileType", "jpeg"},
        {att("<dd:DSFileType>pdf</dd:DSFileType>"), {{957, 1}, {982, 0}}, at + "DSFileType", "pdf"},
        {att("<dd:DSFileType>pdfa</dd:DSFileType>"), {{957, 1}, {982, 1}}, at + "DSFileType", "pdfa"},
        {att("<dd:DSFileType>tiff</dd:DSFileType>"), {{957, 2}, {981, 0}}, at + "DSFileType", "tiff"},
        {att("<dd:DSFileType>mtiff</dd:DSFileType>"), {{957, 2}, {981, 1}}, at + "DSFileType", "mtiff"},
        {att("<dd:DSImageResolution>150dpi</dd:DSImageResolution>"), {{960, 150}}, at + "DSImageResolution", "150dpi"},
        {att("<dd:DSImageResolution>200dpi</dd:DSImageResolution>"), {{960, 200}}, at + "DSImageResolution", "200dpi"},
        {att("<dd:DSImageResolution>300dpi</dd:DSImageResolution>"), {{960, 300}}, at + "DSImageResolution", "300dpi"},
        {att("<dd:DSImageResolution>600dpi</dd:DSImageResolution>"), {{960, 600}}, at + "DSImageResolution", "600dpi"},
        {att("<dd:DSAttachmentSize>small</dd:DSAttachmentSize>"), {{958, 8}}, at + "DSAttachmentSize", "small"},
        {att("<dd:DSAttachmentSize>standard</dd:DSAttachmentSize>"), {{958, 6}}, at + "DSAttachmentSize", "standard"},
        {att("<dd:DSAttachmentSize>large</dd:DSAttachmentSize>"), {{958, 3}}, at + "DSAttachmentSize", "large"},
        {att("<dd:MonochromeTiffCompression>G3</dd:MonochromeTiffCompression>"), {{983, 0}}, at + "MonochromeTiffCompression", "G3"},
        {att("<dd:MonochromeTiffCompression>G4</dd:MonochromeTiffCompression>"), {{983, 1}}, at + "MonochromeTiffCompression", "G4"},
        {scan("<dd:ScanMediaSize>a4</dd:ScanMediaSize>"), {{962, 0}}, st + "ScanMediaSize", "a4"},
        {scan("<dd:ScanMediaSize>letter</dd:ScanMediaSize>"), {{962, 1}}, st + "ScanMediaSize", "letter"},
        {scan("<dd:ScanMediaSize>legal</dd:ScanMediaSize>"), {{962, 2}}, st + "ScanMediaSize", "legal"},
        // "any" is the send-to-USB job's alone: a SharePoint job takes A4.
        {scan("<dd:ScanMediaSize>any</dd:ScanMediaSize>"), {{962, 0}}, st + "ScanMediaSize", "a4"},
        {scan("<dd:ScanPlexMode>Duplex</dd:ScanPlexMode>"), {{978, 1}}, st + "ScanPlexMode", "Duplex"},
        {scan("<dd:ScanPlexMode>Simplex</dd:ScanPlexMode>"), {{978, 0}}, st + "ScanPlexMode", "Simplex"},
        {scan("<dd:ScanPlexMode>manualDuplex</dd:ScanPlexMode>"), {{978, 0}}, st + "ScanPlexMode", "Simplex"},
        {destination("p", "zq_windowsNegotiated_v1", "u", "", "d"), {{4624, 1}},
         "/folder:PredefinedJob/folder:SendFolderDestinations/folder:SendSharePointDestination/"
         "security:AuthenticationSettings/security:CredentialType",
         "zq_windowsNegotiated_v1"},
        {destination("p", "zq_simple_v1", "u", "", "d"), {{4624, 3}},
         "/folder:PredefinedJob/folder:SendFolderDestinations/folder:SendSharePointDestination/"
         "security:AuthenticationSettings/security:CredentialType",
         "zq_simple_v1"},
    };
    for (const Row &r : rows) {
        ASSERT_EQ(DAVU_PutSharePointPredefinedJobs_id(id.c_str(), job(r.member).c_str()), 0) << r.member;
        const Profiles p = jobs();
        for (const auto &b : r.bytes) {
            const int stored = b.first == 960 ? p.word(0, b.first) : b.first == 4624 ? p.number(0, b.first) : p.byte(0, b.first);
            EXPECT_EQ(stored, b.second) << r.member << " at " << b.first;
        }
        SendDoc x = job_document(id);
        ASSERT_TRUE(x.ok()) << x.error();
        EXPECT_EQ(x.text(r.path), r.text) << r.member;
    }
}

TEST_F(SharePoint, ProfileValuesWithoutABodyForm)
{
    const struct {
        size_t offset;
        int value;
        int width;  // 1 byte, 2 a 16-bit word, 4 a 32-bit number
        std::string path;
        int count;  // 0: the member is left out
        std::string text;
    } rows[] = {
        {960, 400, 2, "/folder:PredefinedJob/dsd:AttachmentSettings/dd:DSImageResolution", 0, ""},
        {958, 7, 1, "/folder:PredefinedJob/dsd:AttachmentSettings/dd:DSAttachmentSize", 0, ""},
        {983, 9, 1, "/folder:PredefinedJob/dsd:AttachmentSettings/dd:MonochromeTiffCompression", 1, "G3"},
        {962, 25, 1, "/folder:PredefinedJob/dsd:ScanSettings/dd:ScanMediaSize", 1, "a4"},
        {4624, 0, 4,
         "/folder:PredefinedJob/folder:SendFolderDestinations/folder:SendSharePointDestination/"
         "security:AuthenticationSettings/security:CredentialType",
         1, "zq_windowsNegotiated_v1"},
        // No credential type: the required element is written empty, as the binding writes a null text.
        {4624, 2, 4,
         "/folder:PredefinedJob/folder:SendFolderDestinations/folder:SendSharePointDestination/"
         "security:AuthenticationSettings/security:CredentialType",
         1, ""},
        {957, 5, 1, "/folder:PredefinedJob/dsd:AttachmentSettings/dd:DSFileType", 0, ""},
        {956, 4, 1, "/folder:PredefinedJob/dsd:AttachmentSettings/dd:DSColorPreference", 0, ""},
    };
    for (const auto &r : rows) {
        Profiles p = store_with({0});
        if (r.width == 1)
            p.set_byte(0, r.offset, r.value);
        else if (r.width == 2)
            p.set_word(0, r.offset, r.value);
        else
            p.set_number(0, r.offset, r.value);
        write_store(KVCC_PROFILE_SP_JOBS, p);
        SendDoc x = job_document("uuid-0");
        ASSERT_TRUE(x.ok()) << x.error();
        EXPECT_EQ(x.count(r.path), r.count) << r.offset << "=" << r.value;
        if (r.count) {
            EXPECT_EQ(x.text(r.path), r.text) << r.offset << "=" << r.value;
        }
    }
}

// ---- ids, the list and deletion -------------------------------------------------------------------

TEST_F(SharePoint, AnIdMatchesAWholeUuidOnly)
{
    const std::string id = post(display("one"));
    const Profiles before = jobs();
    const std::string prefix = id.substr(0, 8);
    for (const std::string &bad : {std::string(), std::string("-"), id.substr(0, 1), prefix, id + "0",
                                   std::string("/DevMgmt/SharePoint/PredefinedJobs/") + id}) {
        int rc = 0;
        EXPECT_EQ(id_document(DAVU_GetSharePointPredefinedJobs_id, bad, &rc), "") << bad;
        EXPECT_EQ(rc, 404) << bad;
        EXPECT_EQ(DAVU_PutSharePointPredefinedJobs_id(bad.c_str(), job(display("changed")).c_str()), 404) << bad;
        EXPECT_EQ(DAVU_DeleteSharePointPredefinedJobs_id(bad.c_str()), 404) << bad;
        EXPECT_EQ(DAVU_PostTestSharePointPredefinedJobs_id(bad.c_str()), 404) << bad;
        char new_id[64] = "";
        EXPECT_EQ(DAVU_CloneSharePointPredefinedJobs_id(job("").c_str(), bad.c_str(), new_id), 404) << bad;
    }
    EXPECT_EQ(jobs().bytes, before.bytes);
    EXPECT_EQ(job_document(id).text("/folder:PredefinedJob/dsd:DisplaySettings/dd:Name"), "one");
}

TEST_F(SharePoint, DeletingTheFirstOfThreeMovesTheOthersDown)
{
    const std::string a = post(display("a")), b = post(display("b")), c = post(display("c"));
    ASSERT_EQ(DAVU_DeleteSharePointPredefinedJobs_id(a.c_str()), 0);
    const Profiles p = jobs();
    EXPECT_EQ(p.text(0, 8), "b");
    EXPECT_EQ(p.text(0, 4368), kJobs + b);
    EXPECT_EQ(p.text(1, 8), "c");
    EXPECT_EQ(p.text(1, 4368), kJobs + c);
    EXPECT_TRUE(p.slot_empty(2));
    SendDoc x = list();
    ASSERT_TRUE(x.ok()) << x.error();
    EXPECT_EQ(x.count("/folder:PredefinedJobs/folder:PredefinedJob"), 2);
    EXPECT_EQ(x.text("/folder:PredefinedJobs/folder:PredefinedJob[2]/dd:ResourceURI"), kJobs + c);
    EXPECT_EQ(id_document(DAVU_GetSharePointPredefinedJobs_id, a), "");
}

TEST_F(SharePoint, JobsAroundAHoleAreListedAndDeletingEitherLeavesTheOtherFirst)
{
    const Profiles holed = store_with({0, 2});
    for (int gone : {0, 2}) {
        // A file of its own for each case: the stand-in loads a store when the name changes.
        const std::string file = sim.path("/profiles25-" + std::to_string(gone) + ".bin");
        ASSERT_TRUE(write_file(file, std::string(holed.bytes.begin(), holed.bytes.end())));
        sim.set_scenario("profile_kind25=" + file + "\n");
        SendDoc x = list();
        ASSERT_TRUE(x.ok()) << x.error();
        ASSERT_EQ(x.count("/folder:PredefinedJobs/folder:PredefinedJob"), 2) << sim.log();
        EXPECT_EQ(x.text("/folder:PredefinedJobs/folder:PredefinedJob[1]/dd:ResourceURI"), std::string(kJobs) + "uuid-0");
        EXPECT_EQ(x.text("/folder:PredefinedJobs/folder:PredefinedJob[2]/dd:ResourceURI"), std::string(kJobs) + "uuid-2");
        ASSERT_EQ(DAVU_DeleteSharePointPredefinedJobs_id(("uuid-" + std::to_string(gone)).c_str()), 0);
        const Profiles p = jobs();
        const int kept = gone == 0 ? 2 : 0;
        EXPECT_EQ(p.text(0, 4368), std::string(kJobs) + "uuid-" + std::to_string(kept)) << gone;
        EXPECT_EQ(p.text(0, 8), "job " + std::to_string(kept));
        for (int s = 1; s < kSlots; ++s)
            EXPECT_TRUE(p.slot_empty(s)) << "slot " << s << " after deleting " << gone;
    }
}

TEST_F(SharePoint, ListOfNoJobsIsAnEmptyRoot)
{
    SendDoc x = list();
    ASSERT_TRUE(x.ok()) << x.error();
    EXPECT_EQ(x.text("local-name(/*)"), "PredefinedJobs");
    EXPECT_EQ(x.count("/folder:PredefinedJobs/*"), 0);
}

// ---- clone, full stores, refusals -------------------------------------------------------------------

TEST_F(SharePoint, CloneCopiesTheSourceUnderANewUuidAndAppliesTheBody)
{
    const std::string source = post(kFullJob);
    char new_id[64];
    std::memset(new_id, 'x', sizeof new_id);
    ASSERT_EQ(DAVU_CloneSharePointPredefinedJobs_id(job(display("Copy")).c_str(), source.c_str(), new_id), 0);
    const std::string copy = new_id;
    ASSERT_EQ(copy.size(), 36u);
    EXPECT_NE(copy, source);
    const Profiles p = jobs();
    EXPECT_EQ(p.text(1, 8), "Copy");
    EXPECT_EQ(p.text(1, 4368), kJobs + copy);
    EXPECT_EQ(p.text(1, 3088), kPassword);  // the copy logs in as its source does
    EXPECT_EQ(p.text(1, 3600), p.text(0, 3600));
    EXPECT_EQ(p.word(1, 960), 600);
    EXPECT_EQ(p.text(0, 8), "Invoices");
}

TEST_F(SharePoint, FullStoreRefusesPostAndCloneWith413AndStaysAsItWas)
{
    Profiles full(kSlots);
    for (int s = 0; s < kSlots; ++s)
        full.make_job(s, "uuid-" + std::to_string(s), "job");
    write_store(KVCC_PROFILE_SP_JOBS, full);
    EXPECT_EQ(DAVU_PostSharePointDynPredefinedjobs(job(display("21st")).c_str()), 413);
    char new_id[64] = "";
    EXPECT_EQ(DAVU_CloneSharePointPredefinedJobs_id(job("").c_str(), "uuid-3", new_id), 413);
    EXPECT_STREQ(new_id, "");
    EXPECT_EQ(jobs().bytes, full.bytes);
}

TEST_F(SharePoint, RefusedBodiesAndOverlongTextsWriteNothing)
{
    const std::string id = post(display("kept"));
    const Profiles before = jobs();
    const std::string big = std::string(600, 'p');
    const struct {
        std::string members;
        int rc;
    } rows[] = {
        {"<dsd:DisplaySettings><dd:Description>no name</dd:Description></dsd:DisplaySettings>", 400},
        {"<dd:Unknown>1</dd:Unknown>", 400},
        {"<dsd:ScanSettings><dd:ScanPlexMode>7</dd:ScanPlexMode></dsd:ScanSettings>", 400},
        {display(std::string(168, 'n')), 400},
        {"<dsd:AttachmentSettings><dd:FileNamePrefix>" + std::string(780, 'f') + "</dd:FileNamePrefix></dsd:AttachmentSettings>", 400},
        {destination(std::string(512, 'q'), "zq_simple_v1", "u", "p", "d"), 400},
        {destination("p", "zq_simple_v1", std::string(128, 'u'), "p", "d"), 400},
        {destination("p", "zq_simple_v1", "u", big, "d"), 400},
        {destination("p", "zq_simple_v1", "u", "p", std::string(128, 'd')), 400},
        // A valid member beside an overlong one is not stored either.
        {"<dsd:ScanSettings><dd:Exposure>3</dd:Exposure></dsd:ScanSettings>" + display(std::string(300, 'n')), 400},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(DAVU_PutSharePointPredefinedJobs_id(id.c_str(), job(r.members).c_str()), r.rc) << r.members.substr(0, 80);
        EXPECT_EQ(DAVU_PostSharePointDynPredefinedjobs(job(r.members).c_str()), r.rc) << r.members.substr(0, 80);
        char new_id[64] = "";
        EXPECT_EQ(DAVU_CloneSharePointPredefinedJobs_id(job(r.members).c_str(), id.c_str(), new_id), r.rc);
        EXPECT_EQ(jobs().bytes, before.bytes) << r.members.substr(0, 80);
    }
    EXPECT_EQ(DAVU_PostSharePointDynPredefinedjobs(nullptr), -1);
    EXPECT_EQ(DAVU_PutSharePointPredefinedJobs_id(id.c_str(), nullptr), -1);
    // The longest texts that fit are stored whole.
    ASSERT_EQ(DAVU_PutSharePointPredefinedJobs_id(
                  id.c_str(), job(destination(std::string(511, 'q'), "zq_simple_v1", std::string(127, 'u'),
                                              std::string(511, 'w'), std::string(127, 'd')) +
                                  display(std::string(167, 'n')))
                                  .c_str()),
              0);
    const Profiles p = jobs();
    EXPECT_EQ(p.text(0, 8), std::string(167, 'n'));
    EXPECT_EQ(p.text(0, 3088), std::string(511, 'w'));
    EXPECT_EQ(p.text(0, 3600), std::string(511, 'q'));
    EXPECT_EQ(p.text(0, 4112), std::string(127, 'u'));
    EXPECT_EQ(p.text(0, 4240), std::string(127, 'd'));
}

TEST_F(SharePoint, RefusedStoreAccessIsReportedNotTakenForDone)
{
    const std::string id = post(display("a"));
    sim.set_scenario("refuse_profile=0x8007\n");
    EXPECT_EQ(DAVU_PostSharePointDynPredefinedjobs(job(display("b")).c_str()), 500);
    EXPECT_EQ(DAVU_PutSharePointPredefinedJobs_id(id.c_str(), job(display("b")).c_str()), 500);
    EXPECT_EQ(DAVU_DeleteSharePointPredefinedJobs_id(id.c_str()), 500);
    EXPECT_EQ(DAVU_PostTestSharePointPredefinedJobs_id(id.c_str()), 500);
    EXPECT_EQ(document(DAVU_GetSharePointPredefinedjobs), "");
    EXPECT_EQ(document(DAVU_GetSharePointDyn), "");
}

// ---- destination tests ------------------------------------------------------------------------------

TEST_F(SharePoint, TestResultCodesToTheirTexts)
{
    EXPECT_EQ(test_status(), "ErrorSettingNotTested");  // no test ran yet: -1
    const std::string id = post(display("t"));
    const struct {
        int result;
        const char *text;
    } rows[] = {{0, "Success"},
                {304, "ErrorServerNotFound"},
                {305, "ErrorInvalidFileOrDirectory"},
                {306, "ErrorWrongCredentials"},
                {-1, "ErrorSettingNotTested"},
                {7, "ErrorTestInProgress"}};
    for (const auto &r : rows) {
        sim.set_scenario("sp_test_result=" + std::to_string(r.result) + "\n");
        ASSERT_EQ(DAVU_PostTestSharePointPredefinedJobs_id(id.c_str()), 0);
        EXPECT_EQ(test_status(), r.text) << r.result;
    }
}

TEST_F(SharePoint, TheTestRunsOnTheJobsOwnSlot)
{
    post(display("a"));
    const std::string b = post(display("b"));
    ASSERT_EQ(DAVU_PostTestSharePointPredefinedJobs_id(b.c_str()), 0);
    EXPECT_NE(sim.log().find("scan-profile command 1 on profile 1, done"), std::string::npos) << sim.log();
}

// ---- the service settings ---------------------------------------------------------------------------

TEST_F(SharePoint, ServiceSwitchAndDefaultJob)
{
    const std::string settings =
        "<spts:DefaultJob><dsd:ScanSettings><dd:Exposure>2</dd:Exposure><dd:ScanMediaSize>legal</dd:ScanMediaSize>"
        "<dd:ScanPlexMode>Duplex</dd:ScanPlexMode></dsd:ScanSettings><dsd:AttachmentSettings>"
        "<dd:DSColorPreference>color</dd:DSColorPreference><dd:DSFileType>mtiff</dd:DSFileType>"
        "<dd:DSImageResolution>75dpi</dd:DSImageResolution><dd:MonochromeTiffCompression>Lzw</dd:MonochromeTiffCompression>"
        "<dd:FileNamePrefix>sp</dd:FileNamePrefix></dsd:AttachmentSettings></spts:DefaultJob>";
    for (const char *state : {"disabled", "enabled"}) {
        const std::string b = send_body("spts:SharePointService", std::string("<spts:SharePointServiceEnabled>") + state +
                                                                       "</spts:SharePointServiceEnabled>" + settings);
        ASSERT_EQ(DAVU_PutSharePointDyn(b.c_str()), 0);
        EXPECT_EQ(record(KVCC_PARAM_NETWORK, KVCC_PARAM_NETWORK_SIZE)[17], std::string(state) == "enabled" ? 1 : 0);
        const Profiles p = read_store(KVCC_PROFILE_SP_DEFAULT, 1);
        EXPECT_EQ(p.word(0, 986), 2);
        EXPECT_EQ(p.byte(0, 962), 2);
        EXPECT_EQ(p.byte(0, 978), 1);
        EXPECT_EQ(p.byte(0, 956), 2);
        EXPECT_EQ(p.byte(0, 957), 2);
        EXPECT_EQ(p.byte(0, 981), 1);
        EXPECT_EQ(p.word(0, 960), 300);  // 75 dpi has no profile value: the service takes 300
        EXPECT_EQ(p.byte(0, 983), 0);    // and G3 for a code of neither
        EXPECT_EQ(p.text(0, 176), "sp");
        SendDoc x(document(DAVU_GetSharePointDyn));
        ASSERT_TRUE(x.ok()) << x.error();
        EXPECT_EQ(x.text("/spts:SharePointService/spts:SharePointServiceEnabled"), state);
        EXPECT_EQ(x.count("/spts:SharePointService/dd:Version"), 0);
        const std::string j = "/spts:SharePointService/spts:DefaultJob/";
        EXPECT_EQ(x.text(j + "dsd:ScanSettings/dd:ScanMediaSize"), "legal");
        EXPECT_EQ(x.text(j + "dsd:ScanSettings/dd:OriginalContentOrientation"), "Portrait");
        EXPECT_EQ(x.text(j + "dsd:AttachmentSettings/dd:DSFileType"), "mtiff");
        EXPECT_EQ(x.text(j + "dsd:AttachmentSettings/dd:DSImageResolution"), "300dpi");
        EXPECT_EQ(x.text(j + "dsd:AttachmentSettings/dd:FileNameIsEditable"), "false");
    }
    // The rest of the network record is kept: the service name at 104.
    EXPECT_EQ(std::string((const char *)record(KVCC_PARAM_NETWORK, KVCC_PARAM_NETWORK_SIZE).data() + 104), "KEZSCAN");
    // The parameter record is written before the profile.
    const std::string log = sim.log();
    const size_t param = log.rfind("parameter record write kind 4"), profile = log.rfind("scan-profile store write kind 4");
    ASSERT_NE(param, std::string::npos);
    ASSERT_NE(profile, std::string::npos);
    EXPECT_LT(param, profile);
}

TEST_F(SharePoint, ServicePutsThatCannotBeStoredChangeNothing)
{
    const std::vector<uint8_t> record_before = record(KVCC_PARAM_NETWORK, KVCC_PARAM_NETWORK_SIZE);
    const Profiles profile_before = read_store(KVCC_PROFILE_SP_DEFAULT, 1);
    for (const std::string &members :
         {std::string("<spts:SharePointServiceEnabled>enabled</spts:SharePointServiceEnabled>"
                      "<spts:DefaultJob><dd:PIN>1</dd:PIN></spts:DefaultJob>"),
          std::string("<spts:SharePointServiceEnabled>enabled</spts:SharePointServiceEnabled><spts:DefaultJob>"
                      "<dsd:AttachmentSettings><dd:FileNamePrefix>") +
              std::string(800, 'x') + "</dd:FileNamePrefix></dsd:AttachmentSettings></spts:DefaultJob>"}) {
        EXPECT_EQ(DAVU_PutSharePointDyn(send_body("spts:SharePointService", members).c_str()), 400);
        EXPECT_EQ(record(KVCC_PARAM_NETWORK, KVCC_PARAM_NETWORK_SIZE), record_before);
        EXPECT_EQ(read_store(KVCC_PROFILE_SP_DEFAULT, 1).bytes, profile_before.bytes);
    }
    EXPECT_EQ(DAVU_PutSharePointDyn(nullptr), -1);
}

// ---- concurrency and the password ------------------------------------------------------------------

TEST_F(SharePoint, ConcurrentPostsKeepEveryJobAndEachThreadItsOwnUuid)
{
    constexpr int threads = 4, each = 5;
    std::vector<std::vector<std::string>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int k = 0; k < each; ++k) {
                const std::string name = "t" + std::to_string(t) + "-" + std::to_string(k);
                if (DAVU_PostSharePointDynPredefinedjobs(job(display(name)).c_str()) == 0)
                    made[t].push_back(name + "=" + DAVU_SP_GetPredefinedjobUUID());
            }
        });
    }
    for (std::thread &w : workers)
        w.join();
    const Profiles p = jobs();
    std::set<std::string> stored;
    for (int s = 0; s < kSlots; ++s)
        if (p.number(s, 4) == 7)
            stored.insert(p.text(s, 8) + "=" + p.text(s, 4368).substr(sizeof kJobs - 1));
    std::set<std::string> answered;
    for (const auto &m : made)
        answered.insert(m.begin(), m.end());
    EXPECT_EQ(answered.size(), size_t(threads * each));
    EXPECT_EQ(stored, answered);
}

TEST_F(SharePoint, ThePasswordIsOnlyInTheDevicesProfile)
{
    testing::internal::CaptureStdout();
    const std::string id = post(kFullJob);
    char new_id[64] = "";
    EXPECT_EQ(DAVU_CloneSharePointPredefinedJobs_id(job(display("c")).c_str(), id.c_str(), new_id), 0);
    EXPECT_EQ(DAVU_PutSharePointPredefinedJobs_id(id.c_str(), job(kFullJob).c_str()), 0);
    const std::string one = id_document(DAVU_GetSharePointPredefinedJobs_id, id);
    const std::string all = document(DAVU_GetSharePointPredefinedjobs);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find(kPassword), std::string::npos);
    EXPECT_EQ(one.find(kPassword), std::string::npos);
    EXPECT_EQ(all.find(kPassword), std::string::npos);
    EXPECT_EQ(files_holding(sim.root(), kPassword), std::vector<std::string>{});
    EXPECT_EQ(jobs().text(0, 3088), kPassword);
}

// ---- over HTTP ---------------------------------------------------------------------------------------

TEST(SharePointHttp, JobsCreatedClonedAndDeletedByTheAdministrator)
{
    DavuHost host;
    ASSERT_TRUE(host.ok()) << host.log();
    ASSERT_TRUE(host.set_password("s3cret"));
    const std::string list = "/DevMgmt/SharePoint/PredefinedJobs";
    EXPECT_EQ(curl_status(host, "POST", list, "", job(kFullJob)), 401);
    EXPECT_EQ(curl_status(host, "PUT", list + "/x", "", job(kFullJob)), 401);
    const CurlAnswer made = curl_admin(host, "POST", list, "admin:s3cret", job(kFullJob));
    ASSERT_EQ(made.status, 201) << host.log();
    const std::string prefix = "http://127.0.0.1:" + std::to_string(host.port()) + list + "/";
    ASSERT_EQ(made.location.compare(0, prefix.size(), prefix), 0) << made.location;
    const std::string id = made.location.substr(prefix.size());
    ASSERT_EQ(id.size(), 36u);

    HttpResponse one = host.http("GET", list + "/" + id);
    ASSERT_EQ(one.status, 200);
    SendDoc x(one.body);
    ASSERT_TRUE(x.ok()) << x.error();
    EXPECT_EQ(x.text("/folder:PredefinedJob/dd:ResourceURI"), list + "/" + id);
    EXPECT_EQ(one.body.find(kPassword), std::string::npos);

    const CurlAnswer cloned = curl_admin(host, "POST", list + "/" + id + "/Clone", "admin:s3cret", job(display("c")));
    ASSERT_EQ(cloned.status, 201) << host.log();
    ASSERT_EQ(cloned.location.compare(0, prefix.size(), prefix), 0) << cloned.location;
    const std::string copy = cloned.location.substr(prefix.size());
    EXPECT_EQ(copy.size(), 36u);
    EXPECT_NE(copy, id);
    EXPECT_EQ(host.http("GET", list + "/" + copy).status, 200);

    EXPECT_EQ(curl_status(host, "PUT", list + "/" + copy, "admin:s3cret", job(display("renamed"))), 200);
    EXPECT_EQ(curl_status(host, "POST", list + "/" + copy + "/test", "admin:s3cret", ""), 200);
    HttpResponse result = host.http("GET", list + "/" + copy + "/test-result");
    ASSERT_EQ(result.status, 200);
    EXPECT_EQ(SendDoc(result.body).text("/spts:TestResult/dsdyn:TestStatusCode"), "Success");
    EXPECT_EQ(curl_status(host, "PUT", list + "/" + id.substr(0, 8), "admin:s3cret", job(display("x"))), 404);
    EXPECT_EQ(curl_status(host, "POST", list + "/unknown/Clone", "admin:s3cret", job("")), 404);

    EXPECT_EQ(curl_status(host, "DELETE", list + "/" + id, "admin:s3cret"), 200);
    EXPECT_EQ(host.http("GET", list + "/" + id).status, 404);
    SendDoc remaining(host.http("GET", list).body);
    ASSERT_TRUE(remaining.ok()) << remaining.error();
    EXPECT_EQ(remaining.count("/folder:PredefinedJobs/folder:PredefinedJob"), 1);
    EXPECT_EQ(remaining.text("/folder:PredefinedJobs/folder:PredefinedJob/dsd:DisplaySettings/dd:Name"), "renamed");

    for (const char *doc : {"/DevMgmt/SharePoint/SharePointServiceManifest.xml", "/DevMgmt/SharePoint/SharePointServiceCap.xml",
                            "/DevMgmt/SharePoint/SharePointService.xml"}) {
        const HttpResponse r = host.http("GET", doc);
        ASSERT_EQ(r.status, 200) << doc;
        EXPECT_TRUE(XmlDoc(r.body).ok()) << doc;
    }
    EXPECT_EQ(host.files_holding(kPassword).size(), 0u);
}

}  // namespace
