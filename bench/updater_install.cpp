// How long the window (or the launcher) is blocked by installing one package, by package size;
// and what checking a package's signature before unpacking it adds, beside reading its bytes.
#include "support/PackageKit.h"

#include "common/PackageSignature.h"
#include "updater/TUpdater.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

void BM_InstallPackage(benchmark::State &state) {
    const int files = static_cast<int>(state.range(0));
    packagekit::TestAppDir app; // the application directory and the settings point at it
    packagekit::Entries entries = {{"mess.dat", packagekit::MessDat("1", "0", "0")},
                                   {"todo.bat", packagekit::TodoScript(0)}};
    for (int i = 0; i < files; ++i)
        entries.emplace_back("files/f" + std::to_string(i) + ".bin", std::string(10240, 'x'));

    for (auto _ : state) {
        state.PauseTiming();
        const std::string package = app.AddPackage("p.zip", entries);
        state.ResumeTiming();
        if (!TUpdater(false).InstallPackage(package))
            throw std::runtime_error("installation failed");
    }
}
BENCHMARK(BM_InstallPackage)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A package of `mebibytes` MiB of incompressible bytes in "updates/", signed.
std::string SignedPackage(const packagekit::TestAppDir &app, int64_t mebibytes,
                          const TestSigningKey &key) {
    std::string bytes(std::size_t(mebibytes) << 20, '\0');
    uint64_t x = 88172645463325252ull;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
    }
    const std::string package = app.Updates() + "p.zip";
    packagekit::WriteFile(package, bytes);
    key.Sign(package);
    return package;
}

void BM_CheckSignature(benchmark::State &state) {
    packagekit::TestAppDir app;
    const TestSigningKey key;
    const std::string package = SignedPackage(app, state.range(0), key);
    for (auto _ : state)
        if (CheckPackageSignature(package, package + kSignatureSuffix, key.PublicKey()))
            throw std::runtime_error("the signature does not hold");
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_CheckSignature)->Arg(1)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// The floor: the same bytes read once in 1 MiB pieces.
void BM_ReadPackage(benchmark::State &state) {
    packagekit::TestAppDir app;
    const std::string package = SignedPackage(app, state.range(0), TestSigningKey());
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        QFile file(QString::fromStdString(package));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the package");
        while (file.read(buffer.data(), qint64(buffer.size())) > 0)
            benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_ReadPackage)->Arg(1)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
