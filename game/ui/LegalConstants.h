#pragma once

#include <string>

namespace game {

// The publisher's legal pages, from the build settings ("termsOfServiceUrl" and
// "privacyPolicyUrl" in assets/build.json): a build for another publisher changes the file, not
// the code. Empty when the build settings cannot be read (opening an empty address is refused).
class LegalConstants {
public:
    static std::string TermsOfServiceUrl();
    static std::string PrivacyPolicyUrl();
};

}  // namespace game
