#include "tests/support/command_runner.h"
#include "tests/support/strict_png.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <spng.h>
#include <sstream>
#include <sys/wait.h>
#include <csignal>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace testing_support {

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> CommandLine(const std::string &command)
{
    std::vector<std::string> words;
    std::istringstream emulator(EMBLEM_EMULATOR);
    for (std::string word; emulator >> word;)
        words.push_back(word);
    if (!words.empty() && words[0].find('/') == std::string::npos) {
        // posix_spawn searches no PATH.
        for (const char *directory : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
            if (access((directory + words[0]).c_str(), X_OK) == 0) {
                words[0] = directory + words[0];
                break;
            }
    }
    words.push_back(command);
    return words;
}

std::string ShellCommand(const std::string &command)
{
    std::string line;
    for (const std::string &word : CommandLine(command))
        line += (line.empty() ? "" : " ") + word;
    return line;
}

Outcome RunEmblem(const std::string &directory, std::vector<std::string> args, const RunOptions &run)
{
    return RunProgram(EMBLEM_COMMAND, directory, std::move(args), run);
}

Outcome RunProgram(const std::string &program, const std::string &directory, std::vector<std::string> args,
                   const RunOptions &run)
{
    const std::vector<std::string> command = CommandLine(program);
    args.insert(args.begin(), command.begin(), command.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = run.outputPath.empty() ? directory + "/.stdout" : run.outputPath;
    const std::string err = directory + "/.stderr";
    int input[2];
    if (pipe(input) != 0)
        return Outcome{-1, "", "no pipe"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // Fed from a thread of its own, so that a command that reads its input
    // only in part never blocks the test.
    std::thread feeder([&] {
        signal(SIGPIPE, SIG_IGN);
        for (size_t done = 0; done < run.input.size();) {
            const ssize_t n = write(input[1], run.input.data() + done, run.input.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        close(input[1]);
    });
    if (spawned == 0 && run.whileRunning)
        run.whileRunning(pid);
    int status = 0;
    const bool waited = spawned == 0 && waitpid(pid, &status, 0) == pid;
    feeder.join();
    if (!waited)
        return Outcome{-1, "", "could not run " + program};
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, run.outputPath.empty() ? ReadFile(out) : "", ReadFile(err)};
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

Outcome StopAndDo(const std::string &folder, const std::vector<std::string> &args, const std::function<bool(pid_t)> &seen,
                  const std::function<void(pid_t)> &what, bool *met)
{
    *met = false;
    RunOptions run;
    run.whileRunning = [&](pid_t pid) {
        for (int look = 0; look < 20000 && !*met; look++) {
            kill(pid, SIGSTOP);
            *met = seen(pid);
            if (*met)
                what(pid);
            kill(pid, SIGCONT);
            if (!*met)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    return RunEmblem(folder, args, run);
}

Png ReadPng(const std::string &path)
{
    Png png;
    const std::string bytes = ReadFile(path);
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    std::string why;
    png.rgba = DecodePngStrictly(data, bytes.size(), &png.width, &png.height, &why);
    // The command writes 8-bit RGBA only.
    if (bytes.size() < 26 || data[24] != 8 || data[25] != 6)
        png.rgba.clear();
    EXPECT_TRUE(png.width == 0 || !png.rgba.empty()) << path << ": not an 8-bit RGBA PNG";
    EXPECT_TRUE(why.empty()) << path << ": " << why;
    return png;
}

}  // namespace testing_support
