// The attribution service as the game uses it, and its desktop stand-in.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "services/json_lines_file.hpp"

class IAttributionService {
public:
    virtual ~IAttributionService() = default;
    // `devKey` is a secret: implementations never log or write it.
    virtual void Init(std::string_view devKey, std::string_view appId) = 0;
    virtual void Start() = 0;
    virtual void SendEvent(std::string_view name,
                           const std::map<std::string, std::string>& values) = 0;
};

// Desktop stand-in: one JSON line per call in a file, e.g.
//   {"at_ms":1700000000000,"started":true,"developer_key_set":false}
//   {"at_ms":1700000000000,"event":"af_ad_revenue","values":{}}
class FileAttributionService final : public IAttributionService {
public:
    explicit FileAttributionService(std::filesystem::path file) : _file(std::move(file)) {}

    void Init(std::string_view devKey, std::string_view appId) override;
    void Start() override;
    void SendEvent(std::string_view name,
                   const std::map<std::string, std::string>& values) override;

    const std::filesystem::path& path() const { return _file.path(); }

private:
    JsonLinesFile _file;
    bool _keySet = false;
};
