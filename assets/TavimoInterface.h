#pragma once
// TavimoInterface: the API paths, the API root, the result-map keys and a few settings keys of the app's API.
#include <string>

class TavimoInterface {
public:
    static inline const std::string APP_VESION = "1.0";
    // The content server's root; read by nothing.
    static inline const std::string ROOT_RUL = "http://cdn.tavimo.app/";
    // The built-in API root, used until the host's root has been read.
    static inline const std::string TEST_ROOTURL = "http://api.tavimo.app/res/";
    // Prefix of every relative request URL. Main thread only.
    static inline std::string BaseURL = TEST_ROOTURL;

    // The request-token key. It lives in the settings under APP_KEY_SETTING (seeded with the app's key on
    // first use); it is never logged and no request carries it.
    static std::string APP_KEY();
    static inline const std::string APP_KEY_SETTING = "APP_KEY";

    static inline const std::string ISCHANGE = "is_change";
    static inline const std::string REQUESTRS = "ReqestResult";
    static inline const std::string ERRORMESSAGE = "ErrorMessage";
    static inline const std::string CURRENTUSERSEX = "CurrentUserSex";
    static inline const std::string CURRENTASSETSTYPE = "CurrentAssetsType";
    static inline const std::string CURRENTUSERHIDEHAIR = "CurrentUserHideHair";
    static inline const std::string HAIRSTATUS = "HairStatus";

    static inline const std::string GET_VERSION_CHECK = "v1/get_version_check";
    static inline const std::string GET_BODY_TYPE_LIST_INFO = "v1/get_body_type_list_info";
    static inline const std::string GET_BODY_LIST_INFO = "v1/get_body_list_info";
    static inline const std::string GET_GIF_ANIMATION_INFO = "v1/get_gif_animation_info";
    static inline const std::string GET_AR_ANIMATION_INFO = "v1/get_ar_animation_info";
    static inline const std::string GET_SUIT_LIST_INFO = "v1/get_suit_list_info";
    static inline const std::string GET_STICKERS_INFO = "v1/get_stickers_info";
    static inline const std::string GET_OLD2NEW_DATA = "v1/get_old2new_data";
};
