#include "print/ProtocolPdf.h"

#include "print/PrintCommand.h"
#include "print/QPrinterJob.h"

#include <QFile>
#include <QPageSize>
#include <QPrinter>

void SetUpPdfPrinter(QPrinter &printer, const QString &path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
}

std::optional<std::string> SaveProtocolPdf(const QString &path,
                                           const velmora::PrintContext &context,
                                           const velmora::PrintSelection &selection) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdfPrinter(printer, path);
    std::optional<std::string> failure;
    {
        QPrinterJob job(printer);
        failure = velmora::RunPrintJob(job, context, selection);
    }
    if (failure)
        QFile::remove(path);
    return failure;
}
