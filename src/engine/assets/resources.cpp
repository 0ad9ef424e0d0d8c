#include "engine/assets/resources.hpp"

#include <spdlog/spdlog.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace engine {
namespace {

struct State {
    std::vector<std::filesystem::path> roots{NIGHTSHIFT_BUILD_ASSETS, NIGHTSHIFT_SOURCE_ASSETS};
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures;
};

State& S() {
    static State s;
    return s;
}

std::optional<std::filesystem::path> Resolve(std::string_view path,
                                             std::initializer_list<const char*> extensions) {
    if (!Resources::IsSafePath(path)) {
        spdlog::error("refused resource path '{}': it must stay inside the asset folders", path);
        return std::nullopt;
    }
    for (const auto& root : S().roots) {
        for (const char* ext : extensions) {
            std::filesystem::path file = root / (std::string(path) + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(file, ec)) return file;
        }
    }
    return std::nullopt;
}

}  // namespace

void Resources::SetRoots(std::vector<std::filesystem::path> roots) {
    S().roots = std::move(roots);
    ClearCache();
}

const std::vector<std::filesystem::path>& Resources::roots() {
    return S().roots;
}

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '~') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        return false;
    }
    if (path.size() > 1 && path[1] == ':') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::ResolveText(std::string_view path) {
    return Resolve(path, {".txt", ".json", ""});
}

std::optional<std::filesystem::path> Resources::ResolveAudio(std::string_view path) {
    return Resolve(path, {".wav", ".ogg"});
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto file = ResolveText(path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::shared_ptr<const Picture> Resources::LoadPicture(std::string_view path) {
    auto& cache = S().pictures;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto file = Resolve(path, {".png", ".svg"});
    if (!file) return nullptr;
    std::shared_ptr<Picture> picture = DecodePictureFile(*file);
    if (!picture) {
        spdlog::error("picture '{}' could not be decoded", file->string());
        return nullptr;
    }
    cache.emplace(std::string(path), picture);
    return picture;
}

int Resources::CountText(std::string_view folder) {
    if (!IsSafePath(folder)) return 0;
    std::set<std::string> names;
    for (const auto& root : S().roots) {
        std::error_code ec;
        std::filesystem::path dir = root / std::string(folder);
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file()) continue;
            auto ext = entry.path().extension().string();
            if (ext == ".txt" || ext == ".json") names.insert(entry.path().stem().string());
        }
    }
    return static_cast<int>(names.size());
}

std::shared_ptr<ResourceRequest<std::string>> Resources::LoadTextAsync(std::string_view path) {
    auto request = std::make_shared<ResourceRequest<std::string>>();
    if (auto text = LoadText(path)) {
        request->Complete(std::move(*text));
    } else {
        request->Fail();
    }
    return request;
}

std::shared_ptr<ResourceRequest<std::shared_ptr<const Picture>>> Resources::LoadPictureAsync(
    std::string_view path) {
    auto request = std::make_shared<ResourceRequest<std::shared_ptr<const Picture>>>();
    if (auto picture = LoadPicture(path)) {
        request->Complete(std::move(picture));
    } else {
        request->Fail();
    }
    return request;
}

void Resources::ClearCache() {
    S().pictures.clear();
}

}  // namespace engine
