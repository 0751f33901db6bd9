// The key-value preference store, kept in one SQLite table in the writable data directory
// ("prefs.db"). Every set is committed at once (a value set before a kill -9 is there after a
// restart); Save() is kept for callers that expect it and checkpoints the journal.
#pragma once

#include <string>

namespace Engine {

class PlayerPrefs {
public:
    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();

    // The database file; by default "prefs.db" under the writable data directory.
    static void SetStoragePath(const std::string& path);
    static std::string storagePath();
    // Closes the database (the next call opens it again, maybe at a new path).
    static void Close();
};

}  // namespace Engine
