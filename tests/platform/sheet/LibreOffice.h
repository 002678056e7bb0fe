/*
 * Runs LibreOffice and the poppler tools (pdftoppm, pdfinfo) as child processes and reads back
 * what they write. Convert forks and execs soffice into the out_ folder and returns the converted
 * file's path. Csv and RenderPage both build on it: Csv splits the CSV export into rows of cells,
 * and RenderPage rasterises one page of an exported PDF into an RGB buffer, using PageCount when
 * the page is given as 0. Every output file, including the scratch files page.ppm and info.txt,
 * lands in out_ and is overwritten by the next call.
 */
#pragma once
// Opens saved workbooks with LibreOffice headless, the independent reader
// the saved files are checked against, with a profile folder of its own.
#include "support/TempFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sheet_test {

class LibreOffice {
public:
    // Converts `input` with the filter text `format` ("pdf", "csv:...") into
    // this object's folder; returns the output path or "" on failure.
    std::string Convert(const std::string& input, const std::string& format, const std::string& extension) {
        const std::string profile = "-env:UserInstallation=file://" + profile_.path();
        std::vector<std::string> args{"soffice", profile, "--headless", "--norestore", "--convert-to", format,
                                      "--outdir", out_.path(), input};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            ::execvp("soffice", argv.data());
            ::_exit(127);
        }
        int status = 0;
        // Fails on a fork error, a failed wait, a child ended by a signal, or any non-zero exit,
        // including the 127 the child uses when execvp cannot start soffice.
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
        // soffice names its output after the input's stem, so "/tmp/x/book.xlsx" gives "book" and
        // then "<out>/book.pdf"; with no '/', rfind's npos plus one wraps to 0 and the whole name
        // is kept.
        std::string stem = input.substr(input.rfind('/') + 1);
        stem = stem.substr(0, stem.rfind('.'));
        const std::string result = out_.path() + "/" + stem + "." + extension;
        // A zero exit does not prove a file was written, so the expected path is checked before it
        // is returned.
        return std::ifstream(result).good() ? result : std::string();
    }

    // The sheet as LibreOffice shows it ("as shown" keeps formatted times).
    std::vector<std::vector<std::string>> Csv(const std::string& input) {
        const std::string path = Convert(input, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", "csv");
        std::vector<std::vector<std::string>> rows;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::string cell;
            bool quoted = false;
            for (char c : line) {
                // A quote toggles quoting and is dropped, so commas inside a quoted cell stay in
                // that cell.
                if (c == '"') quoted = !quoted;
                else if (c == ',' && !quoted) cells.push_back(std::move(cell)), cell.clear();
                else cell += c;
            }
            // The last cell has no comma after it, so it is pushed once the line ends.
            cells.push_back(cell);
            rows.push_back(std::move(cells));
        }
        return rows;
    }

    // Pixels of a PDF page, rendered by pdftoppm (RGB rows).
    struct Picture {
        int width = 0, height = 0;
        std::string rgb;
        // Strongly coloured pixels (chart lines and markers; text and grid are grey).
        int Coloured(bool (*pick)(int r, int g, int b)) const {
            int n = 0;
            // Only whole RGB triplets are passed to pick; trailing bytes that do not make a full
            // pixel are skipped.
            for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
                n += pick(static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                          static_cast<unsigned char>(rgb[i + 2]));
            return n;
        }
    };
    // Page 0 stands for the last page.
    Picture RenderPage(const std::string& pdf, int page, const std::string& pngCopy = {}) {
        // If pdfinfo fails, PageCount returns 0 and page stays 0.
        if (page == 0) page = PageCount(pdf);
        const std::string base = out_.path() + "/page";
        // With -singlefile pdftoppm writes base + ".ppm" with no page-number suffix, which is the
        // file read below.
        const std::string cmd = "pdftoppm -r 50 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                " -singlefile '" + pdf + "' '" + base + "'";
        Picture p;
        if (std::system(cmd.c_str()) != 0) return p;
        // The PNG copy is made in a second run only for a person to look at; the pixel counts
        // always come from the 50 dpi PPM.
        if (!pngCopy.empty())
            std::system(("pdftoppm -png -r 60 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                         " -singlefile '" + pdf + "' '" + pngCopy + "'").c_str());
        std::ifstream in(base + ".ppm", std::ios::binary);
        std::string magic;
        int maxval = 0;
        in >> magic >> p.width >> p.height >> maxval;
        // Skips the single whitespace byte after maxval so the read starts at the first pixel.
        in.get();
        // Only 8-bit binary PPM is accepted; anything else yields an empty Picture.
        if (magic != "P6" || maxval != 255) return {};
        p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
        in.read(p.rgb.data(), static_cast<std::streamsize>(p.rgb.size()));
        return p;
    }

    int PageCount(const std::string& pdf) {
        const std::string info = out_.path() + "/info.txt";
        if (std::system(("pdfinfo '" + pdf + "' > '" + info + "'").c_str()) != 0) return 0;
        std::ifstream in(info);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
        return 0;
    }

    const std::string& folder() const { return out_.path(); }

private:
    // Passed to soffice as its user installation, so conversions never touch a personal
    // LibreOffice profile.
    testing_support::TempFolder profile_;
    testing_support::TempFolder out_;
};

}  // namespace sheet_test
