// Platform: the POSIX form and the Windows form of each system call the game
// and its tools make beyond standard C++; the rest of the code calls only
// these. Nothing here runs per tick.
#include "shell/Platform.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <csignal>
#include <pwd.h>
#include <sys/wait.h>
#endif

const char* lastpart(const char* path)
{
    const char* part = path;
    for (const char* p = path; *p; p++)
        if (isseparator(*p))
            part = p + 1;
    return part;
}

static int makeone(const char* dir)
{
#ifdef _WIN32
    int made = mkdir(dir);
#else
    int made = mkdir(dir, 0777);
#endif
    struct stat st;
    return made == 0 || (errno == EEXIST && stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) ? 0 : -1;
}

// The folder itself first, and only when what holds it is missing that one
// (so that a root, a drive or a share is never made, only found).
int makefolder(const char* dir)
{
    std::string d = dir;
    while (d.size() > 1 && isseparator(d.back()))
        d.pop_back();
    if (makeone(d.c_str()) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    std::string up(d.c_str(), lastpart(d.c_str()) - d.c_str());
    while (!up.empty() && isseparator(up.back()))
        up.pop_back();
    if (up.empty() || makefolder(up.c_str()) != 0)
        return -1;
    return makeone(d.c_str());
}

// Writes all of data to fd: 0, or -1 with errno.
static int writeall(int fd, const std::vector<unsigned char>& data)
{
    size_t done = 0;
    while (done < data.size()) {
        long n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        done += n;
    }
    return 0;
}

// What each system does its own way in writing a file whole: the folder
// opened (dfd), a new file made in it, the write, the temporary file put in
// place or dropped, the folder synced and closed.
static int openfolder(const std::string& dir);
static int opennew(int dfd, const std::string& dir, const std::string& name);
static int writeguarded(int fd, const std::vector<unsigned char>& data);
static int syncfd(int fd);
static int placetemp(int dfd, const std::string& dir, const std::string& temp, const std::string& name);
static void droptemp(int dfd, const std::string& dir, const std::string& temp);
static int syncfolder(int dfd);
static void closefolder(int dfd);
static int islink(const char* path); // errno kept for the message

// A new file of this process's own in the folder, beside name, named for
// this process and this write, so that two games saving the same slot at
// once never write into one file. Its descriptor, or -1 with errno.
static int newtemp(int dfd, const std::string& dir, const std::string& name, std::string& temp)
{
    static unsigned made;
    for (int tries = 0; tries < 100; tries++) {
        temp = name + "." + std::to_string(getpid()) + "-" + std::to_string(++made) + ".tmp";
        int fd = opennew(dfd, dir, temp);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int writefile(const char* path, const std::vector<unsigned char>& data, const char*& what)
{
    std::string dir(path, lastpart(path) - path), name = lastpart(path), temp;
    while (dir.size() > 1 && isseparator(dir.back()))
        dir.pop_back();
    dir = dir.empty() ? "." : dir;
    what = nullptr;
    int err = 0, fd = -1, dfd = -1;
    auto failed = [&](const char* w) {
        if (!what) {
            what = w;
            err = errno;
        }
    };
    if ((dfd = openfolder(dir)) < 0)
        failed(islink(dir.c_str()) ? "the folder is a symbolic link, and saves go only into a real folder"
                                   : "cannot open the folder");
    else if ((fd = newtemp(dfd, dir, name, temp)) < 0)
        failed("cannot create the temporary file");
    else if (writeguarded(fd, data) != 0)
        failed("cannot write");
    else if (syncfd(fd) != 0)
        failed("cannot flush it to disk");
    if (fd >= 0 && close(fd) != 0)
        failed("cannot close");
    if (!what && placetemp(dfd, dir, temp, name) != 0)
        failed("cannot put it in place of the old file");
    if (what && fd >= 0)
        droptemp(dfd, dir, temp);
    // The new name lasts only once the folder that holds it is synced.
    int synced = !what && syncfolder(dfd) == 0;
    if (dfd >= 0)
        closefolder(dfd);
    errno = err;
    return what ? -1 : synced ? 0 : 1;
}

std::string besideprogram(const char* const folders[], int n, const char* inside)
{
    std::string bin = programfolder();
    if (bin.empty())
        return folders[n - 1];
    struct stat st;
    for (int k = 0; k < n; k++)
        if (stat((bin + folders[k] + "/" + inside).c_str(), &st) == 0)
            return bin + folders[k];
    return bin + folders[n - 1];
}

#ifdef _WIN32

const char* const programsuffix = ".exe";

int isseparator(char c)
{
    return c == '/' || c == '\\';
}

int isabsolute(const char* path)
{
    if (isseparator(path[0]))
        return 1;
    return ((path[0] | 32) >= 'a' && (path[0] | 32) <= 'z') && path[1] == ':';
}

std::string programfolder()
{
    char exe[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    if (n == 0 || n >= sizeof exe)
        return "";
    return std::string(exe, lastpart(exe) - exe);
}

std::string playerfolder(int)
{
    const char* appdata = getenv("APPDATA");
    return appdata && isabsolute(appdata) ? appdata : "";
}

std::string systemlanguage()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    std::string code;
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0)
        for (const wchar_t* c = name; *c && code.size() < 15; c++)
            code += *c == '-' ? '_' : *c < 128 ? (char)*c : '?';
    return code;
}

// Windows ends no program for a write past a limit: the write as it is.
static int writeguarded(int fd, const std::vector<unsigned char>& data)
{
    return writeall(fd, data);
}

static int syncfd(int fd)
{
    return _commit(fd);
}

// Windows follows no link a program does not ask for: the folder is used
// by its name, and O_EXCL makes only a new file.
static int openfolder(const std::string&)
{
    return 0;
}

static int opennew(int, const std::string& dir, const std::string& name)
{
    return open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_NOINHERIT, 0666);
}

static int placetemp(int, const std::string& dir, const std::string& temp, const std::string& name)
{
    return replacefile((dir + "/" + temp).c_str(), (dir + "/" + name).c_str()) < 0 ? -1 : 0;
}

static void droptemp(int, const std::string& dir, const std::string& temp)
{
    remove((dir + "/" + temp).c_str());
}

// MoveFileEx's write-through has made the new name last.
static int syncfolder(int)
{
    return 0;
}

static void closefolder(int) {}

static int islink(const char*)
{
    return 0;
}

// Windows grants writing a folder by its access lists, which no mode bit
// shows: a file is made there and gone again at once.
int canwrite(const char* dir)
{
    std::string probe;
    int fd = newtemp(0, dir, ".vek-write", probe);
    if (fd < 0)
        return 0;
    close(fd);
    droptemp(0, dir, probe);
    return 1;
}

int openreading(const char* path)
{
    return open(path, O_RDONLY | O_BINARY | O_NOINHERIT);
}

int replacefile(const char* temp, const char* path)
{
    if (!MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
        return -1;
    }
    return 0;
}

// Windows hands a program one command line, split again by the program's C
// library: each argument quoted, with its quotes and the backslashes before
// them escaped as that split undoes.
static std::string quoted(const std::string& a)
{
    std::string q = "\"";
    size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            slashes++;
            continue;
        }
        q.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        slashes = 0;
        q += c;
    }
    q.append(2 * slashes, '\\');
    return q + "\"";
}

int runprogram(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> words{quoted(program)};
    for (const std::string& a : args)
        words.push_back(quoted(a));
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    fflush(stdout);
    intptr_t status = _spawnv(_P_WAIT, program.c_str(), argv.data());
    return status < 0 ? -1 : (int)status;
}

#else

const char* const programsuffix = "";

int isseparator(char c)
{
    return c == '/';
}

int isabsolute(const char* path)
{
    return path[0] == '/';
}

std::string systemlanguage()
{
    return "";
}

std::string programfolder()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "";
    exe[n] = 0;
    return std::string(exe, lastpart(exe) - exe);
}

std::string playerfolder(int kind)
{
    static const struct {
        const char *variable, *fallback;
    } folders[] = {{"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"}};
    const char* xdg = getenv(folders[kind].variable);
    if (xdg && isabsolute(xdg))
        return xdg;
    const char* home = getenv("HOME");
    struct passwd* pw = home && isabsolute(home) ? nullptr : getpwuid(getuid());
    if (pw)
        home = pw->pw_dir;
    return home && isabsolute(home) ? std::string(home) + "/" + folders[kind].fallback : "";
}

// A write past the file size limit fails with EFBIG, rather than ending
// the game by SIGXFSZ, while the signal is ignored.
static int writeguarded(int fd, const std::vector<unsigned char>& data)
{
    struct sigaction ignore {}, before;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    int wrote = writeall(fd, data);
    int err = errno;
    sigaction(SIGXFSZ, &before, nullptr);
    errno = err;
    return wrote;
}

static int syncfd(int fd)
{
    return fsync(fd);
}

// The folder is opened once and everything is done inside it; a folder
// that is a symbolic link is not followed, so that a file never lands
// outside the folder its name gives.
static int openfolder(const std::string& dir)
{
    return open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

static int opennew(int dfd, const std::string&, const std::string& name)
{
    return openat(dfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

static int placetemp(int dfd, const std::string&, const std::string& temp, const std::string& name)
{
    return renameat(dfd, temp.c_str(), dfd, name.c_str());
}

static void droptemp(int dfd, const std::string&, const std::string& temp)
{
    unlinkat(dfd, temp.c_str(), 0);
}

static int syncfolder(int dfd)
{
    return fsync(dfd);
}

static void closefolder(int dfd)
{
    close(dfd);
}

static int islink(const char* path)
{
    int err = errno;
    struct stat st;
    int link = lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
    errno = err;
    return link;
}

// Asks the system rather than reading the mode bits.
int canwrite(const char* dir)
{
    return faccessat(AT_FDCWD, dir, W_OK | X_OK, AT_EACCESS) == 0;
}

int openreading(const char* path)
{
    return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int replacefile(const char* temp, const char* path)
{
    if (rename(temp, path) != 0)
        return -1;
    // The new name lasts only once the folder that holds it is synced.
    std::string dir(path, lastpart(path) - path);
    dir = dir.empty() ? "." : dir;
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    int synced = dfd >= 0 && fsync(dfd) == 0;
    if (dfd >= 0)
        close(dfd);
    return synced ? 0 : 1;
}

int runprogram(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        execv(program.c_str(), argv.data());
        fprintf(stderr, "cannot run %s\n", program.c_str());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

#endif
