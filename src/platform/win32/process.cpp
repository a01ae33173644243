// Children on Windows: started suspended without a console window, placed in a job object of their own and
// then resumed, so kill() ends the child with everything it started, and (with end_with_parent) the job
// ends with its last handle, which this process holds: when the shell dies, however it dies, the system
// closes that handle and the server goes with it. One thread per child waits on both output pipes and the
// process at once; every byte written before the end is read before the termination event.
#include "platform/process.h"
#include "platform/text.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kovra::platform {

namespace {

// Runs child programs in two ways. spawn() builds the pipes, job and command line, then hands the
// pipe ends to a detached reader() thread, which turns bytes into lines and reports them through
// the sink, with the termination event last; the WinChild it returns shares process, job and stdin
// with that thread under one mutex. spawn_background() starts a program whose output is appended
// to a file, and its object only polls, waits or terminates. The remaining functions read this
// process's environment and end other processes that run a given executable.
std::wstring to_wide(const std::string& text) {
  // MultiByteToWideChar fails on a length of 0, so empty text returns before the call. Otherwise
  // the first call only measures and the second fills a string of exactly that size.
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// The system allocates the message buffer itself, so it must go back through LocalFree. Inserts
// are ignored because no arguments are passed for placeholders such as %1. System messages end in
// a line break, which is trimmed so that the code can follow on the same line: on an English
// system, code 5 gives "Access is denied. (os error 5)".
std::string os_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n ? text::utf16_to_utf8(buffer, n, text::LoneSurrogate::Replace) : "error";
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text + " (os error " + std::to_string(code) + ")";
}

// One argument as CommandLineToArgvW reads it back.
void append_argument(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line.push_back(L' ');
  // An empty argument must be quoted too: written bare it would vanish from the command line,
  // while "" is read back as one empty argument.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line.push_back(L'"');
  // Backslashes are held back until the next character is known, because they are special only in
  // front of a double quote. Elsewhere they are copied as they stand, so C:\a b becomes "C:\a b".
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, each held backslash is doubled and one more escapes the quote itself: one
    // backslash and a quote in the argument become three backslashes and a quote.
    if (c == L'"') line.append(backslashes * 2 + 1, L'\\');
    else line.append(backslashes, L'\\');
    backslashes = 0;
    line.push_back(c);
  }
  line.append(backslashes * 2, L'\\');
  line.push_back(L'"');
}

// Sole owner of one kernel handle, movable but not copyable, so a handle is closed once.
// INVALID_HANDLE_VALUE, which CreateFileW and CreateNamedPipeW return on failure, is stored as
// null, which leaves one empty state for the bool test and reset(). release() gives ownership away
// without closing.
struct Handle {
  HANDLE h = nullptr;
  Handle() = default;
  explicit Handle(HANDLE v) : h(v == INVALID_HANDLE_VALUE ? nullptr : v) {}
  Handle(Handle&& o) noexcept : h(o.h) { o.h = nullptr; }
  Handle& operator=(Handle&& o) noexcept {
    reset();
    h = o.h;
    o.h = nullptr;
    return *this;
  }
  ~Handle() { reset(); }
  void reset() {
    if (h) CloseHandle(h);
    h = nullptr;
  }
  HANDLE release() {
    HANDLE v = h;
    h = nullptr;
    return v;
  }
  explicit operator bool() const { return h != nullptr; }
};

// A pipe whose reading end (ours) allows overlapped reads, so one thread can wait on several at once.
bool output_pipe(Handle& ours, Handle& theirs) {
  // Process id, counter and tick count make the name unique, across threads too since the counter
  // is atomic. It has to be: FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail if a pipe of that
  // name already exists, so this end never joins somebody else's pipe.
  static std::atomic<unsigned> counter{0};
  std::wstring name = L"\\\\.\\pipe\\kovra-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount64());
  ours = Handle(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 65536, 0, nullptr));
  if (!ours) return false;
  // Only the writing end is inheritable; ours is created without security attributes and stays in
  // this process. The writing end is also opened without the overlapped flag, since a child
  // expects ordinary blocking standard streams.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  theirs = Handle(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr));
  return static_cast<bool>(theirs);
}

// The caller and the reader thread both hold this object through shared_ptr, so the process and
// job handles stay open until both let go. With end_with_parent, closing the job handle at that
// point also ends whatever the child left running.
class WinChild : public Child {
 public:
  WinChild(DWORD pid, HANDLE process, HANDLE job, HANDLE stdin_write)
      : pid_(pid), process_(process), job_(job), stdin_(stdin_write) {}
  ~WinChild() override = default;

  int pid() const override { return static_cast<int>(pid_); }
  HANDLE process() const { return process_.h; }

  // Writes all the bytes or returns false, in which case a part may already have gone through. The
  // lock keeps the bytes of two callers from mixing and keeps mark_exited() from closing the pipe
  // in the middle of a write.
  bool write_stdin(const std::string& bytes) override {
    std::lock_guard lock(mutex_);
    if (!stdin_ || exited_) return false;
    std::size_t off = 0;
    // WriteFile may accept fewer bytes than asked, so the loop goes on from where the last write
    // stopped. An empty string skips the loop and succeeds while the child is running.
    while (off < bytes.size()) {
      DWORD written = 0;
      if (!WriteFile(stdin_.h, bytes.data() + off, static_cast<DWORD>(bytes.size() - off), &written, nullptr) ||
          written == 0)
        return false;
      off += written;
    }
    return true;
  }

  bool kill() override {
    std::lock_guard lock(mutex_);
    // A job handle names this job alone for as long as it is open: ending it after the child itself has
    // ended can only reach what the child left behind.
    const bool running = !exited_;
    // The job is ended even when the child has already exited, to reach its descendants, yet the
    // result is true only if the child was still running. Without a job, or if ending it fails,
    // only the process itself is terminated, and only while it runs.
    bool ended = job_ ? TerminateJobObject(job_.h, 1) != 0 : false;
    if (!ended && running) ended = TerminateProcess(process_.h, 1) != 0;
    return running && ended;
  }

  // Called by reader() once its wait loop ends. From then on write_stdin() returns false, and
  // kill() no longer touches the process handle.
  void mark_exited() {
    std::lock_guard lock(mutex_);
    exited_ = true;
    stdin_.reset();
  }

 private:
  DWORD pid_;
  Handle process_;
  Handle job_;
  Handle stdin_;
  std::mutex mutex_;
  bool exited_ = false;
};

// Joins chunks into lines, since a read can end anywhere. Fed "ab\r\ncd" and then "e\n", it emits
// "ab" during the first call, keeps "cd", and emits "cde" during the second.
struct LineSplitter {
  std::string buffer;
  template <class F>
  void feed(const char* data, std::size_t n, F&& emit) {
    buffer.append(data, n);
    std::size_t start = 0;
    for (std::size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::size_t end = nl;
      // The test against start keeps an empty line from looking at the character before it, which
      // belongs to the previous line or lies outside the buffer.
      if (end > start && buffer[end - 1] == '\r') --end;
      emit(buffer.substr(start, end - start));
    }
    buffer.erase(0, start);
  }
  template <class F>
  void finish(F&& emit) {
    // Output that ends without a newline still counts as a line. The buffer is cleared afterwards
    // because a moved-from string has no specified content.
    if (!buffer.empty()) emit(std::move(buffer));
    buffer.clear();
  }
};

// One output pipe read with overlapped reads; `pending` while a read is outstanding.
struct Stream {
  Handle pipe;
  // Manual reset and initially unsignalled, as overlapped I/O needs: the event stays signalled
  // until start() resets it for the next read.
  Handle event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  // While `pending` is true the system writes into `ov` and `buf`, so a Stream must neither move
  // nor be destroyed then. drain() cancels and collects an outstanding read before reader()
  // returns.
  OVERLAPPED ov{};
  char buf[65536];
  bool pending = false;
  bool open = true;
  LineSplitter lines;

  template <class Emit>
  void start(Emit& emit) {
    // Reads until one read stays outstanding or the pipe ends. Data that is already there is
    // handled at once, without going back to the wait, so on return either `pending` is true or
    // `open` is false.
    while (open && !pending) {
      ov = OVERLAPPED{};
      ov.hEvent = event.h;
      ResetEvent(event.h);
      DWORD got = 0;
      if (ReadFile(pipe.h, buf, sizeof buf, &got, &ov)) {
        if (got == 0) return close(emit);
        lines.feed(buf, got, emit);  // finished at once; go on reading
        // A read that finished at once leaves nothing outstanding, so the next pass can reuse `ov`
        // and `buf`.
        continue;
      }
      if (GetLastError() == ERROR_IO_PENDING) pending = true;
      else close(emit);
    }
  }

  template <class Emit>
  void completed(Emit& emit, bool wait) {
    DWORD got = 0;
    // Collects the outstanding read. With `wait` false, an unfinished read leaves the stream as it
    // was; with true, the call blocks until the read has finished or its cancellation has taken
    // effect.
    BOOL ok = GetOverlappedResult(pipe.h, &ov, &got, wait ? TRUE : FALSE);
    if (!ok && GetLastError() == ERROR_IO_INCOMPLETE) return;
    pending = false;
    if (got > 0) lines.feed(buf, got, emit);
    // A cancelled read leaves the stream open, because drain() cancels on purpose and still has to
    // look at what the pipe holds. Other errors, such as a broken pipe, close it.
    if (!ok && GetLastError() != ERROR_OPERATION_ABORTED && GetLastError() != ERROR_MORE_DATA) close(emit);
  }

  // After the child's end: what is in the pipe now, without waiting for a grandchild that holds it open.
  template <class Emit>
  void drain(Emit& emit) {
    if (!open) return;
    if (pending) {
      // The read may finish before the cancellation reaches it, so its result is collected in
      // either case; dropping it would lose bytes already taken out of the pipe.
      CancelIoEx(pipe.h, &ov);
      completed(emit, true);
    }
    for (;;) {
      DWORD available = 0;
      // Peeking first is what keeps the loop from blocking: a read is issued only when bytes are
      // there. It stops on an empty pipe even if another process still holds the writing end.
      if (!PeekNamedPipe(pipe.h, nullptr, 0, nullptr, &available, nullptr) || available == 0) break;
      ov = OVERLAPPED{};
      ov.hEvent = event.h;
      DWORD got = 0;
      // Never more than the pipe holds or the buffer takes. With 100000 bytes available, the first
      // pass asks for 65536 and the next for 34464, if nothing is added meanwhile.
      DWORD want = available < sizeof buf ? available : static_cast<DWORD>(sizeof buf);
      if (!ReadFile(pipe.h, buf, want, &got, &ov)) {
        if (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(pipe.h, &ov, &got, TRUE)) break;
      }
      if (got == 0) break;
      lines.feed(buf, got, emit);
    }
    close(emit);
  }

  // Emits an unfinished last line once; the `open` flag turns later calls into no-ops. The pipe
  // handle itself is closed by the Stream's destructor.
  template <class Emit>
  void close(Emit& emit) {
    if (!open) return;
    open = false;
    lines.finish(emit);
  }
};

// Takes ownership of both raw pipe handles. The sink is called from this thread alone, so events
// for one child never overlap, but they arrive on a different thread from the one that called
// spawn().
void reader(std::shared_ptr<WinChild> child, HANDLE out_pipe, HANDLE err_pipe, ProcessEventSink sink) {
  Stream out, err;
  out.pipe = Handle(out_pipe);
  err.pipe = Handle(err_pipe);
  auto emit_out = [&](std::string l) { sink({ProcessEvent::Stdout, std::move(l), {}}); };
  auto emit_err = [&](std::string l) { sink({ProcessEvent::Stderr, std::move(l), {}}); };
  out.start(emit_out);
  err.start(emit_err);
  for (;;) {
    HANDLE waits[3];
    DWORD count = 0;
    // Indexes are assigned anew each round because a closed stream drops out of the wait. With
    // stdout closed and stderr pending, err_i is 0 and the process is 1; with both closed, only
    // the process is waited for.
    int out_i = -1, err_i = -1;
    if (out.pending) out_i = static_cast<int>(count), waits[count++] = out.event.h;
    if (err.pending) err_i = static_cast<int>(count), waits[count++] = err.event.h;
    const DWORD process_i = count;
    // The process goes last because WaitForMultipleObjects reports the lowest signalled index, so
    // finished reads are handled before the end of the child.
    waits[count++] = child->process();
    DWORD r = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
    if (r == WAIT_FAILED) break;
    DWORD i = r - WAIT_OBJECT_0;
    if (static_cast<int>(i) == out_i) out.completed(emit_out, false), out.start(emit_out);
    else if (static_cast<int>(i) == err_i) err.completed(emit_err, false), err.start(emit_err);
    else if (i == process_i) break;
  }
  // Marked before draining, so callers already see the child as gone while its last lines are
  // being delivered.
  child->mark_exited();
  out.drain(emit_out);
  err.drain(emit_err);
  ExitStatus status;
  DWORD code = 0;
  if (GetExitCodeProcess(child->process(), &code)) status.code = static_cast<int>(code);
  // Must stay after both drains: the termination event promises that no output follows it.
  sink({ProcessEvent::Terminated, {}, status});
}

}  // namespace

std::variant<std::shared_ptr<Child>, std::string> spawn(const SpawnOptions& options, ProcessEventSink sink) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle stdin_read, stdin_write, out_read, out_write, err_read, err_write;
  {
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &inherit, 0)) return os_error_text(GetLastError());
    stdin_read = Handle(r);
    stdin_write = Handle(w);
    // CreatePipe made both ends inheritable. Ours is taken back so that no child gets a copy of
    // the writing end, which would keep stdin from ever reaching its end.
    SetHandleInformation(stdin_write.h, HANDLE_FLAG_INHERIT, 0);
  }
  if (!output_pipe(out_read, out_write) || !output_pipe(err_read, err_write)) return os_error_text(GetLastError());

  // The job: every process the child starts is in it too; with end_with_parent it ends with its last
  // handle, ours.
  Handle job(CreateJobObjectW(nullptr, nullptr));
  // The limit is essential only for end_with_parent. Otherwise a job that could not be created is
  // tolerated, and kill() falls back to terminating the child alone.
  if (job && options.end_with_parent) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits)) job.reset();
  }
  if (!job && options.end_with_parent) return os_error_text(GetLastError());

  // Only the three pipe ends are inherited, whatever else this process has open.
  HANDLE inherited[3] = {stdin_read.h, out_write.h, err_write.h};
  SIZE_T size = 0;
  // This first call is expected to fail; it only reports the size needed for one attribute.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes_buffer(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_buffer.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return os_error_text(GetLastError());
  // The list stores a pointer to `inherited`, not a copy, so the array and the buffer must both
  // live until CreateProcessW has returned.
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                            nullptr);

  STARTUPINFOEXW si{};
  // `cb` must be the size of the extended structure, since EXTENDED_STARTUPINFO_PRESENT tells the
  // system that the attribute list follows the ordinary fields.
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = stdin_read.h;
  si.StartupInfo.hStdOutput = out_write.h;
  si.StartupInfo.hStdError = err_write.h;
  si.lpAttributeList = attributes;

  std::wstring program = options.program.wstring();
  // The program path comes first because a child takes the first item as its own name. The string
  // is not const because CreateProcessW may write into the command line it is given.
  std::wstring command_line;
  append_argument(command_line, program);
  for (const std::string& a : options.args) append_argument(command_line, to_wide(a));

  PROCESS_INFORMATION pi{};
  // Suspended until it is in the job, so nothing it starts can escape it.
  BOOL created = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                &si.StartupInfo, &pi);
  // Saved at once, since the cleanup call that follows may overwrite the thread's last error.
  DWORD create_error = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  if (!created) return os_error_text(create_error);
  Handle process(pi.hProcess), thread(pi.hThread);
  if (job && !AssignProcessToJobObject(job.h, process.h)) {
    DWORD e = GetLastError();
    if (options.end_with_parent) {
      // The child is still suspended here, so it is ended before running any of its own code.
      // Without end_with_parent it is allowed to run outside a job instead.
      TerminateProcess(process.h, 1);
      return os_error_text(e);
    }
    job.reset();
  }
  ResumeThread(thread.h);
  // Only the child holds these ends now: its end closes the pipes.
  stdin_read.reset();
  out_write.reset();
  err_write.reset();

  // Ownership moves step by step: the child object takes process, job and stdin, the thread takes
  // the two reading ends. The thread's own shared_ptr keeps the child object valid even if the
  // caller drops its pointer at once.
  auto child = std::make_shared<WinChild>(pi.dwProcessId, process.release(), job.release(), stdin_write.release());
  std::thread(reader, child, out_read.release(), err_read.release(), std::move(sink)).detach();
  return std::shared_ptr<Child>(child);
}

std::string utf8_lossy(const std::string& bytes) { return text::utf8_lossy(bytes); }

// --- background programs: standard streams on files, no console window ---

namespace {

// Folds case for comparison only, one UTF-16 unit at a time, so the length never changes. Both
// sides of a comparison must go through it.
std::wstring upper(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

// Owns the process and thread handles, but closing them does not end the program: it goes on
// running after this object is gone. There is no gentler stop here, so terminate() and kill() do
// the same.
class WinBackgroundChild : public BackgroundChild {
 public:
  WinBackgroundChild(HANDLE process, HANDLE thread, DWORD pid) : process_(process), thread_(thread), pid_(pid) {}
  ~WinBackgroundChild() override {
    CloseHandle(thread_);
    CloseHandle(process_);
  }
  int pid() const override { return static_cast<int>(pid_); }
  // A wait of zero milliseconds is a poll. An empty result means the wait itself failed, so the
  // state is unknown rather than "still running".
  std::optional<bool> has_ended() override {
    DWORD r = WaitForSingleObject(process_, 0);
    if (r == WAIT_OBJECT_0) return true;
    if (r == WAIT_TIMEOUT) return false;
    return std::nullopt;
  }
  void terminate() override { TerminateProcess(process_, 1); }
  void kill() override { TerminateProcess(process_, 1); }
  bool wait_for_end(std::chrono::milliseconds limit) override {
    // Negative limits become 0, and large ones stop one below INFINITE, because INFINITE itself
    // would wait without end.
    DWORD ms = static_cast<DWORD>(std::clamp<long long>(limit.count(), 0, INFINITE - 1));
    return WaitForSingleObject(process_, ms) == WAIT_OBJECT_0;
  }

 private:
  HANDLE process_;
  HANDLE thread_;
  DWORD pid_;
};

// Any failure counts as "not the same user", so a process whose token cannot be read is left
// alone. The SID lies inside `buffer` and is compared while that is alive.
bool same_user(HANDLE process, PSID mine) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size ? size : 1);
  bool same = GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
              EqualSid(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, mine);
  CloseHandle(token);
  return same;
}

}  // namespace

// The flag in the error is true when preparing the output file's handles failed and false for
// later failures. Each error path saves the error code before closing handles, as closing may
// change it.
std::variant<std::unique_ptr<BackgroundChild>, BackgroundSpawnError> spawn_background(const BackgroundSpawn& spawn) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Append access without general write access sends each write to the end of the file, so earlier
  // content is kept. The sharing flags let others read, rename or delete the file while the
  // program runs.
  HANDLE out = CreateFileW(spawn.output.wstring().c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return BackgroundSpawnError{true, os_error_text(GetLastError())};
  HANDLE err = nullptr;
  // Standard error gets its own inheritable handle to the same open file, so both streams land in
  // one file in the order they are written.
  if (!DuplicateHandle(GetCurrentProcess(), out, GetCurrentProcess(), &err, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    DWORD e = GetLastError();
    CloseHandle(out);
    return BackgroundSpawnError{true, os_error_text(e)};
  }
  // Reading from NUL reports the end of input at once, so a program that reads its standard input
  // does not hang.
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  auto close_all = [&] {
    CloseHandle(out);
    CloseHandle(err);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  };
  if (in == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    close_all();
    return BackgroundSpawnError{false, os_error_text(e)};
  }

  // Only these three handles reach the child, whatever else this process holds as inheritable.
  HANDLE handles[] = {in, out, err};
  SIZE_T attr_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attr_size);
  std::vector<unsigned char> attr_buffer(attr_size);
  auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attr_buffer.data());
  if (!InitializeProcThreadAttributeList(attrs, 1, 0, &attr_size) ||
      !UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof handles, nullptr,
                                 nullptr)) {
    DWORD e = GetLastError();
    close_all();
    return BackgroundSpawnError{false, os_error_text(e)};
  }

  // The environment block: sorted by name without letter case, as Windows expects it.
  std::vector<std::pair<std::wstring, std::wstring>> vars;
  for (const auto& [name, value] : spawn.environment) vars.emplace_back(to_wide(name), to_wide(value));
  // The sort is stable, so names that differ only in case keep the order they came in.
  std::stable_sort(vars.begin(), vars.end(), [](const auto& a, const auto& b) { return upper(a.first) < upper(b.first); });
  std::wstring block;
  // Each entry ends in a null and one more closes the block: A=1 and B=2 give "A=1\0B=2\0\0". An
  // empty environment still needs two nulls, hence the extra one below.
  for (const auto& [name, value] : vars) block += name + L"=" + value + L'\0';
  if (block.empty()) block += L'\0';
  block += L'\0';

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = in;
  si.StartupInfo.hStdOutput = out;
  si.StartupInfo.hStdError = err;
  si.lpAttributeList = attrs;
  std::wstring program = spawn.program.wstring();
  std::wstring command_line;
  append_argument(command_line, program);
  PROCESS_INFORMATION pi{};
  // CREATE_UNICODE_ENVIRONMENT is required because the block is UTF-16; without it the system
  // would read it as ANSI text. No job is created here, so the program's life is not tied to this
  // object.
  BOOL ok = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                           CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                           block.data(), nullptr, &si.StartupInfo, &pi);
  DWORD e = ok ? 0 : GetLastError();
  DeleteProcThreadAttributeList(attrs);
  // The child has its own copies by now, so ours are closed whether or not the start succeeded.
  close_all();
  if (!ok) return BackgroundSpawnError{false, os_error_text(e)};
  return std::unique_ptr<BackgroundChild>(new WinBackgroundChild(pi.hProcess, pi.hThread, pi.dwProcessId));
}

std::vector<std::pair<std::string, std::string>> current_environment() {
  std::vector<std::pair<std::string, std::string>> out;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return out;
  // Entries lie one after another, each null-terminated, and an empty one marks the end.
  for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
    std::wstring_view entry(p);
    // Names may begin with "=" (the per-drive folders "=C:"); the separator is the first "=" after it.
    auto eq = entry.find(L'=', 1);
    if (eq == std::wstring_view::npos) continue;
    // For "=C:=C:\work" the separator is at index 3, giving the name "=C:" and the value
    // "C:\work".
    out.emplace_back(text::utf16_to_utf8(entry.data(), eq, text::LoneSurrogate::Keep),
                     text::utf16_to_utf8(entry.data() + eq + 1, entry.size() - eq - 1, text::LoneSurrogate::Keep));
  }
  FreeEnvironmentStringsW(block);
  return out;
}

bool environment_names_ignore_case() { return true; }

// Best effort and silent: any failure in the preparation returns without ending anything. A
// process is ended only if its file name, full path and user all match and it is not this process.
void end_processes_running(const std::filesystem::path& program) {
  std::error_code ec;
  std::wstring target = upper(std::filesystem::weakly_canonical(program, ec).wstring());
  if (ec) return;
  HANDLE my_token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &my_token)) return;
  DWORD size = 0;
  GetTokenInformation(my_token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> mine(size ? size : 1);
  bool have_sid = GetTokenInformation(my_token, TokenUser, mine.data(), size, &size);
  CloseHandle(my_token);
  if (!have_sid) return;
  // Points into `mine`, which therefore has to outlive the loop below.
  PSID my_sid = reinterpret_cast<TOKEN_USER*>(mine.data())->User.Sid;

  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  std::vector<HANDLE> ended;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const std::wstring name = upper(program.filename().wstring());
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // The cheap name test comes first, so only likely candidates are opened.
    if (entry.th32ProcessID == GetCurrentProcessId() || upper(entry.szExeFile) != name) continue;
    HANDLE h = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                           entry.th32ProcessID);
    if (!h) continue;
    wchar_t path[32768];
    // In: the capacity of `path`; out: the number of characters written, which is why the
    // comparison uses `length`.
    DWORD length = static_cast<DWORD>(std::size(path));
    bool match = QueryFullProcessImageNameW(h, 0, path, &length) && upper(std::wstring(path, length)) == target &&
                 same_user(h, my_sid);
    if (match && TerminateProcess(h, 1)) ended.push_back(h);
    else CloseHandle(h);
  }
  CloseHandle(snapshot);
  // TerminateProcess only starts the end, and the executable can stay locked until the process is
  // gone. All matches are told to end first, then each is given up to one second, so three of them
  // take three seconds at most.
  for (HANDLE h : ended) {
    WaitForSingleObject(h, 1000);
    CloseHandle(h);
  }
}

}  // namespace kovra::platform
