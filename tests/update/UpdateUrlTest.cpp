#include "update/UpdateUrl.h"
#include "update/protocols/BuiltInProtocol.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvik::test {
namespace {

TEST(UpdateUrlTest, PlainValuesPassByteForByteInKeyOrder) {
    EXPECT_EQ(BuildUpdateUrl("http://service.test:8080", "my-host.example_1~", "nada", "10.0.0.7"),
              "http://service.test:8080/cgi-bin/cgi_updateip.exe"
              "?username=my-host.example_1~&password=nada&IPAddress=10.0.0.7");
}

TEST(UpdateUrlTest, ValuesCannotAddKeysOrBreakTheRequestLine) {
    EXPECT_EQ(BuildUpdateUrl("http://s", "a b", "p&IPAddress=6.6.6.6 x", "1.2.3.4\r\nX: y"),
              "http://s/cgi-bin/cgi_updateip.exe?username=a%20b&password=p%26IPAddress%3D6.6.6.6%20x"
              "&IPAddress=1.2.3.4%0D%0AX%3A%20y");
    EXPECT_EQ(PercentEncode("#%+/?\xC3\xA9"), "%23%25%2B%2F%3F%C3%A9");
}

} // namespace
} // namespace quorvik::test
