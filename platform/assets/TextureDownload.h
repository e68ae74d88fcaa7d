#pragma once
// An image download by URL, decoded into a texture. It rides on the HTTP client (advanced by the client's
// pump in the frame's network phase); "file://" URLs are read from disk at once. Poll `isDone()`.
#include <memory>
#include <string>

#include "platform/assets/Texture.h"
#include "platform/net/HttpClient.h"

namespace platform {

class TextureDownload {
public:
    static std::shared_ptr<TextureDownload> Start(const std::string& url);

    bool isDone() const;
    // Empty on success; the request's error text, "HTTP <code> <message>", or the decoder's reason.
    const std::string& error() const;
    // The decoded texture once done (null on any error).
    std::shared_ptr<Texture2D> texture() const;
    void Abort();

private:
    void Finish() const;
    std::string url_;
    std::shared_ptr<HttpGet> get_;
    mutable bool finished_ = false;
    mutable std::string error_;
    mutable std::shared_ptr<Texture2D> texture_;
};

}  // namespace platform
