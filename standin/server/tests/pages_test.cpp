// The exported pages under /kasir/: files with their types, index.html for paths without a file, and no
// way out of the folder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "harness.h"
#include "pages.h"

using namespace qiro::test;
namespace fs = std::filesystem;

namespace {
// Creates the missing folders first, since ofstream does not. The stream is a temporary, so the
// file is closed and complete when the statement ends, and binary mode keeps the bytes as given.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A page folder with one file per content type, served by its own server. q is declared after
// files and so is destroyed before it, which keeps the folder in place for as long as the server
// object lives.
struct PagesServer {
  TempDir files;
  Qiro q;
  fs::path root() const { return files.path / "kasir"; }
  PagesServer() {
    write(root() / "index.html", "<!doctype html><title>kasir-index</title>");
    write(root() / "_expo/static/js/web/entry-abc.js", "console.log('entry')");
    write(root() / "_expo/static/css/app.css", "body{}");
    // The length is given because the text starts with a zero byte; without it the string would be
    // empty.
    write(root() / "assets/wa-sqlite.wasm", std::string("\0asm\1\0\0\0", 8));
    write(root() / "assets/logo.png", "\x89PNG");
    write(root() / "assets/icon.svg", "<svg/>");
    write(root() / "assets/font.ttf", "ttf");
    write(root() / "assets/font.woff2", "woff2");
    write(root() / "manifest.json", "{}");
    write(root() / "store/login.html", "<!doctype html><title>login-page</title>");
    // Lies beside the page folder, so its text in any answer means that a path got out.
    write(files.path / "rahasia.txt", "RAHASIA");
    // The link's own path is inside the folder and has no dots in it; only following it shows that
    // it leads outside.
    fs::create_symlink(files.path / "rahasia.txt", root() / "tautan.txt");
    // Comes last, so the server finds the complete folder when it starts.
    q.start({{"QIRO_PAGES_DIR", root().string()}});
  }
};
}  // namespace

TEST(Pages, ServeFilesWithTheirContentTypes) {
  PagesServer s;
  httplib::Client cli("127.0.0.1", s.q.port);
  struct Case {
    const char* path;
    const char* type;
  };
  for (auto c : {Case{"/kasir/", "text/html"}, Case{"/kasir/_expo/static/js/web/entry-abc.js", "text/javascript"},
                 Case{"/kasir/_expo/static/css/app.css", "text/css"},
                 Case{"/kasir/assets/wa-sqlite.wasm", "application/wasm"},
                 Case{"/kasir/assets/logo.png", "image/png"}, Case{"/kasir/assets/icon.svg", "image/svg+xml"},
                 Case{"/kasir/assets/font.ttf", "font/ttf"}, Case{"/kasir/assets/font.woff2", "font/woff2"},
                 Case{"/kasir/manifest.json", "application/json"}}) {
    auto res = cli.Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 200) << c.path;
    // Compares the start only, so a charset after the type is allowed.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind(c.type, 0), 0u)
        << c.path << " -> " << res->get_header_value("Content-Type");
  }
  auto wasm = cli.Get("/kasir/assets/wa-sqlite.wasm");
  // All eight bytes must arrive, including the zeros, so the body may not be handled as text that
  // ends at a zero.
  EXPECT_EQ(wasm->body, std::string("\0asm\1\0\0\0", 8));
}

TEST(Pages, PathsWithoutAFileFallBackToIndex) {
  PagesServer s;
  httplib::Client cli("127.0.0.1", s.q.port);
  // Covers the bare folder, routes of the app at different depths, and a missing script: even that
  // one gets index.html with 200 and not a 404.
  for (auto* path : {"/kasir", "/kasir/", "/kasir/pos", "/kasir/produk/123/edit", "/kasir/tidak-ada.js"}) {
    auto res = cli.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_NE(res->body.find("kasir-index"), std::string::npos) << path;
  }
  // An exported route page is preferred over the fallback.
  auto login = cli.Get("/kasir/store/login");
  ASSERT_TRUE(login);
  EXPECT_NE(login->body.find("login-page"), std::string::npos);
}

TEST(Pages, TheServersOwnAddressLeadsToThePages) {
  PagesServer s;
  httplib::Client cli("127.0.0.1", s.q.port);
  // The client does not follow redirects by default, so the 302 itself can be checked before
  // following is switched on.
  auto res = cli.Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 302);
  EXPECT_EQ(res->get_header_value("Location"), "/kasir/");
  cli.set_follow_location(true);
  auto page = cli.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("kasir-index"), std::string::npos);
  // Only the root itself: any other unknown address stays a JSON 404.
  auto other = cli.Get("/tidak-ada");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 404);
}

TEST(Pages, TraversalOutOfTheFolderIsRefused) {
  PagesServer s;
  httplib::Client cli("127.0.0.1", s.q.port);
  // The same escape written in several ways: plain dots, encoded dots, encoded slashes, a
  // backslash, and the link inside the folder.
  for (auto* path : {"/kasir/../rahasia.txt", "/kasir/%2e%2e/rahasia.txt", "/kasir/assets/..%2f..%2frahasia.txt",
                     "/kasir/..\\rahasia.txt", "/kasir/tautan.txt"}) {
    auto res = cli.Get(path);
    ASSERT_TRUE(res) << path;
    // Only the body counts here, because the ways may end in different answers, such as a refusal
    // or a fallback page.
    EXPECT_EQ(res->body.find("RAHASIA"), std::string::npos) << path;
  }
  // For the encoded dots the status is fixed as well: a 400, not the index page.
  auto res = cli.Get("/kasir/%2e%2e/rahasia.txt");
  EXPECT_EQ(res->status, 400);
}

TEST(Pages, MissingPagesFolderAnswers404) {
  TempDir nothing;
  Qiro q;
  // The folder is never created. The server must start all the same and answer 404, as there is no
  // index.html to fall back to.
  q.start({{"QIRO_PAGES_DIR", (nothing.path / "tidak-ada").string()}});
  httplib::Client cli("127.0.0.1", q.port);
  auto res = cli.Get("/kasir/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

TEST(PagesUnit, ResolveRefusesUnsafePaths) {
  TempDir d;
  write(d.path / "index.html", "i");
  write(d.path / "a/b.js", "b");
  // The expected path is made canonical because the result has its links resolved, and the
  // temporary folder may itself lie behind one.
  EXPECT_EQ(qiro::resolve_page(d.path, "a/b.js"), fs::canonical(d.path) / "a/b.js");
  EXPECT_EQ(qiro::resolve_page(d.path, "a/zzz"), fs::canonical(d.path) / "index.html");
  // "a/../../x" goes down one step and up two, so it ends above the folder. Backslashes and drive
  // letters are refused as text, on every platform.
  for (auto* bad : {"../x", "a/../../x", "a\\b.js", "c:/windows"}) EXPECT_FALSE(qiro::is_safe_relative(bad)) << bad;
  // The ending is matched without regard to case, and an unknown one gets the general binary type.
  EXPECT_EQ(qiro::mime_type("X.WASM"), "application/wasm");
  EXPECT_EQ(qiro::mime_type("x.unknown"), "application/octet-stream");
}
