#pragma once

#ifndef JH_EDITOR_BUILD
#define JH_EDITOR_BUILD 0
#endif

// Build flags, fixed when the app is built. The values are those of the Android production
// build, except isEditor, which the developer build trees turn on.
class PlatformUtils {
public:
    static constexpr bool isMobile = true;
    static constexpr bool isEditor = JH_EDITOR_BUILD != 0;
    static constexpr bool isIos = false;
    static constexpr bool isAndroid = true;
    static constexpr bool isAppleBuild = false;
    static constexpr bool isStandaloneMacOs = false;
    static constexpr bool isStandaloneWindows = false;
    static constexpr bool isAdminTool = false;
    static constexpr bool isProduction = true;
    static constexpr bool isCloudBuild = true;
    static constexpr bool isChinaAppleStoreBuild = false;
    static constexpr bool isChinaBuild = false;
    static constexpr const char* environmentShortName = "PROD";
    static constexpr const char* environmentLongName = "production";
};
