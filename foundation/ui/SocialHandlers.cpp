/*
 * Each handler passes one fixed address from AppLinks to the platform's URL opener.
 */
#include "foundation/ui/SocialHandlers.h"

#include "foundation/config/AppLinks.h"
#include "platform/url/UrlOpener.h"

void SocialHandlers::OpenFacebook() { platform::UrlOpener::OpenUrl(AppLinks::facebookPage); }
void SocialHandlers::OpenInstagram() { platform::UrlOpener::OpenUrl(AppLinks::instagramPage); }
