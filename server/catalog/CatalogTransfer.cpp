/*
 * Runs the catalog "import" and "export" commands. Both parse "--name FILE" options into a map
 * whose keys are the only names accepted and whose values are the defaults. Import feeds three CSV
 * files into one TCatalogImport and stops with every collected row error if there are any.
 * Otherwise it carries the old catalog's price history forward and writes the new rows to a
 * temporary file that is renamed over the catalog, so a failure at any step leaves the old catalog
 * as it was. Export takes its rows from a stored catalog or from the seeder and writes them out
 * through TCatalogExport.
 */
#include "CatalogTransfer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "Catalog.h"
#include "CatalogExport.h"
#include "CatalogImport.h"
#include "CatalogSeeder.h"
#include "CatalogStore.h"
#include "PriceHistory.h"

namespace {

// At most this many row errors are printed and the rest are counted in one line: 1500 errors print
// 1000 lines, then "... and 500 more".
constexpr std::size_t kMaxReported = 1000;

// "--name FILE" or "--name=FILE" for the given names; false (with a
// message) for anything else.
bool ReadFileOptions(int argc, const char* const* argv, std::map<std::string, std::string>& files,
                     const char* command)
{
    for (int i = 1; i < argc; ++i) {
        // An option with no "=" takes the next argument as its value. A last option with nothing
        // after it keeps an empty value, which is refused below, as is "--items=".
        std::string arg = argv[i], value;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        }
        const auto it = files.find(arg);
        if (it == files.end() || value.empty()) {
            std::fprintf(stderr, "pallido-server %s: %s %s\n", command,
                         it == files.end() ? "unknown option" : "needs a file name:", arg.c_str());
            return false;
        }
        // A repeated option overwrites the earlier value, so the last one given wins.
        it->second = value;
    }
    return true;
}

bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Reading to end of file sets eof and fail, so only bad() marks a real read error.
    text.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The stream state after close() covers a failed open, a failed write and a failed flush, so
    // each of them gives false.
    return static_cast<bool>(out);
}

// Writes the rows to a new file beside `path` and renames it into place.
bool SaveInPlace(const std::string& path, const TCatalogRows& rows, std::string& error)
{
    std::string temp = path + ".import-XXXXXX";
    // mkstemp fills in the XXXXXX in place and creates the file with mode 0600, and fchmod gives
    // it 0644 before it takes the catalog's name. Because the file sits in the same directory as
    // the catalog, the rename replaces the catalog in one step.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a file beside " + path;
        return false;
    }
    fchmod(fd, 0644);
    close(fd);
    try {
        TCatalogStore::Save(temp, rows);
    } catch (const std::exception& e) {
        // The temporary file is removed on every failure path, so no half-written file is left
        // beside the catalog.
        std::remove(temp.c_str());
        error = e.what();
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot rename the new catalog to " + path;
        return false;
    }
    return true;
}

} // namespace

int RunImport(int argc, const char* const* argv)
{
    std::map<std::string, std::string> files = {
        {"--catalog", ""}, {"--categories", ""}, {"--sellers", ""}, {"--items", ""}};
    if (!ReadFileOptions(argc, argv, files, "import"))
        return 2;
    // The map iterates alphabetically, so when several options are missing the first one reported
    // is --catalog, then --categories, --items, --sellers.
    for (const auto& [option, path] : files) {
        if (path.empty()) {
            std::fprintf(stderr, "pallido-server import: %s FILE is needed\n", option.c_str());
            return 2;
        }
    }
    const std::string& catalog = files["--catalog"];
    std::string error;
    // This is checked before any CSV is read, so a catalog that cannot be replaced fails at once
    // with exit code 1.
    if (!TCatalogStore::IsReplaceable(catalog, error)) {
        std::fprintf(stderr, "pallido-server import: %s\n", error.c_str());
        return 1;
    }

    // One time stamp serves both the import and the price history, so all of today's price rows
    // carry the same time.
    const std::int64_t now = std::time(nullptr);
    TCatalogImport import(now);
    using TStep = void (TCatalogImport::*)(const std::string&, std::string_view);
    const std::pair<const char*, TStep> steps[] = {{"--categories", &TCatalogImport::Categories},
                                                   {"--sellers", &TCatalogImport::Sellers},
                                                   {"--items", &TCatalogImport::Items}};
    // The files are fed in this fixed order into the same import object. A file that cannot be
    // read ends the command, but bad rows only add errors, so all of them are reported together.
    for (const auto& [option, step] : steps) {
        std::string text;
        if (!ReadText(files[option], text)) {
            std::fprintf(stderr, "pallido-server import: cannot read %s\n", files[option].c_str());
            return 1;
        }
        (import.*step)(files[option], text);
    }
    const auto& errors = import.Errors();
    if (!errors.empty()) {
        for (std::size_t i = 0; i < errors.size() && i < kMaxReported; ++i)
            std::fprintf(stderr, "%s\n", errors[i].c_str());
        if (errors.size() > kMaxReported)
            std::fprintf(stderr, "... and %zu more\n", errors.size() - kMaxReported);
        std::fprintf(stderr, "pallido-server import: %zu bad rows; %s was not changed\n", errors.size(),
                     catalog.c_str());
        return 1;
    }
    auto& rows = import.Rows();
    // The replaced catalog's price history goes on, with today's changes.
    try {
        // The old catalog's prices are loaded before the new catalog is saved over it, and if
        // loading throws, nothing is written.
        rows.prices = CarriedPriceHistory(TCatalogStore::LoadPrices(catalog), rows.items, now);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pallido-server import: %s; %s was not changed\n", e.what(), catalog.c_str());
        return 1;
    }
    if (!SaveInPlace(catalog, rows, error)) {
        std::fprintf(stderr, "pallido-server import: %s; %s was not changed\n", error.c_str(),
                     catalog.c_str());
        return 1;
    }
    std::printf("pallido-server import: %zu categories, %zu sellers, %zu items written to %s\n",
                rows.categories.size(), rows.sellers.size(), rows.items.size(), catalog.c_str());
    return 0;
}

int RunExport(int argc, const char* const* argv)
{
    std::map<std::string, std::string> files = {{"--catalog", ""},
                                                {"--categories", "categories.csv"},
                                                {"--sellers", "sellers.csv"},
                                                {"--items", "items.csv"}};
    if (!ReadFileOptions(argc, argv, files, "export"))
        return 2;
    TCatalogRows rows;
    try {
        // Without --catalog the demo catalog is generated; with it, the file is loaded with
        // TMissing::Fail. An exception from either path becomes exit code 1.
        rows = files["--catalog"].empty()
                   ? TCatalogSeeder().Generate()
                   : TCatalogStore::Load(files["--catalog"], TCatalogStore::TMissing::Fail);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pallido-server export: %s\n", e.what());
        return 1;
    }
    const TCatalog catalog(rows);
    const TCatalogExport out(catalog);
    // The files are written one after another, and a failed write stops the loop, so any file
    // before it stays written.
    for (const auto& [option, text] : {std::pair{"--categories", out.Categories()},
                                       std::pair{"--sellers", out.Sellers()},
                                       std::pair{"--items", out.Items()}}) {
        if (!WriteText(files[option], text)) {
            std::fprintf(stderr, "pallido-server export: cannot write %s\n", files[option].c_str());
            return 1;
        }
    }
    std::printf("pallido-server export: %zu categories, %zu sellers, %zu items\n",
                catalog.Categories().size(), catalog.Sellers().size(), catalog.Items().size());
    return 0;
}
