// The look-ups and names a mailing is made of.

#include "mail/defect_mailing.h"
#include "tests/support/temp_data_directory.h"

#include <gtest/gtest.h>

namespace {

// Only the first full stop of the last path part counts, so "dir.d" is skipped, and the three
// characters after it become upper case whatever their case: "report.tmp.bak" gives
// "report.TXT.bak". A name with no full stop comes back unchanged.
TEST(ConvertTMPtoTXT, ChangesTheThreeCharactersAfterTheNamesFirstFullStop) {
  const struct {
    const char *in;
    const char *txt;
  } cases[] = {{"/tmp/LKS12.TMP", "/tmp/LKS12.TXT"},
               {"/tmp/dir.d/LKS1A2.TMP", "/tmp/dir.d/LKS1A2.TXT"},
               {"report.tmp.bak", "report.TXT.bak"},
               {"/tmp/no-dot", "/tmp/no-dot"}};
  for (const auto &c : cases)
    EXPECT_EQ(ConvertTMPtoTXT(c.in), c.txt) << c.in;
  EXPECT_EQ(ConvertTMPtoRTF("/tmp/LKS12.TMP"), "/tmp/LKS12.RTF");
}

TEST(GetCustomerEMail, SkipsBlankAndUnknownCustomersAndKeepsAnAddressAsStored) {
  TempDataDirectory data;
  const auto database = data.database();
  // The apostrophe exercises quoting, and the spaces around the address must survive.
  InsertRecord(database, "Customer", {{"Customer", "O'Brien"}, {"EMailAddr", " ob@example.org "}});
  // An address of spaces only is to be skipped.
  InsertRecord(database, "Customer", {{"Customer", "Blank"}, {"EMailAddr", "   "}});
  InsertRecord(database, "CustDef", {{"Product", "Bob's"}, {"Release", "1"}, {"Program", "p"}, {"Defect", 3},
                                     {"Customer", "O'Brien"}});
  InsertRecord(database, "CustDef", {{"Product", "Bob's"}, {"Release", "1"}, {"Program", "p"}, {"Defect", 3},
                                     {"Customer", "Blank"}});
  const QStringList customers = GetDefectCustomers(database, {"Bob's", "1", "p", 3});
  // The customers are expected in this order: Blank before O'Brien.
  EXPECT_EQ(customers, (QStringList{"Blank", "O'Brien"}));
  QStringList addresses;
  // "Nobody" has no Customer record and adds nothing, so only O'Brien's address is left, still
  // with its spaces.
  GetCustomerEMail(database, customers + QStringList{"Nobody"}, addresses);
  EXPECT_EQ(addresses, QStringList{" ob@example.org "});
}

}  // namespace
