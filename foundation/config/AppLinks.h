#pragma once

// Web pages, mailboxes and file stores of the product: settings of the build, fixed when the app
// is built. Only their roles are fixed by the screens that open them.
struct AppLinks {
    static constexpr const char* helpCentre = "https://www.jollyhop.app/help";
    static constexpr const char* privacyInformation = "https://www.jollyhop.app/privacy#highlight-videos";
    static constexpr const char* privacyPolicy = "https://www.jollyhop.app/privacy";
    static constexpr const char* termsOfUse = "https://www.jollyhop.app/terms";
    static constexpr const char* appInChinaPrivacyPolicy = "https://www.jollyhop.cn/privacy";
    static constexpr const char* appInChinaTermsOfUse = "https://www.jollyhop.cn/terms";
    static constexpr const char* tvConnectionHelp = "https://www.jollyhop.app/help/play-on-tv";
    // Attached to a shared match highlight video: the web page, and the deep-link service's page.
    static constexpr const char* videoSharing = "https://www.jollyhop.app/videoSharing";
    static constexpr const char* videoSharingChina = "https://link.jollyhop.cn/video-sharing";

    static constexpr const char* facebookPage = "https://www.facebook.com/jollyhopgame";
    static constexpr const char* instagramPage = "https://www.instagram.com/jollyhopgame";
    static constexpr const char* twitterPage = "https://twitter.com/jollyhopgame";

    static constexpr const char* supportEmailChina = "support-cn@jollyhop.app";
    static constexpr const char* supportEmailMacOs = "support-mac@jollyhop.app";
    static constexpr const char* supportEmailWindows = "support-windows@jollyhop.app";
    static constexpr const char* supportEmailIPhone = "support-ios@jollyhop.app";
    static constexpr const char* supportEmailAndroid = "support-android@jollyhop.app";
    static constexpr const char* supportEmailGeneral = "support@jollyhop.app";

    // Public file stores of the instruction videos, without a trailing slash.
    static constexpr const char* instructionVideosBase = "https://media.jollyhop.app/instructions";
    static constexpr const char* instructionVideosBaseChina = "https://media.jollyhop.cn/instructions";
};
