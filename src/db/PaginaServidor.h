#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

struct ConversorIconv;

// The code page of a SQL Server database's collation: which texts its
// varchar columns hold exactly. 0 when unknown (or a collation without one):
// then no text is taken to fit.
class PaginaServidor {
public:
    explicit PaginaServidor(int pagina = 0);
    ~PaginaServidor();
    PaginaServidor(PaginaServidor &&) noexcept;
    PaginaServidor &operator=(PaginaServidor &&) noexcept;

    int Pagina() const { return pagina_; }
    bool Representa(QStringView texto) const;
    // Whether a character may take more than one byte of a varchar (UTF-8,
    // double-byte pages): its length is then counted in bytes.
    bool ContaBytes() const { return todos_ || iconv_ != nullptr; }
    // What a text takes of a varchar(n) of this page, as the server counts n:
    // bytes in the page where ContaBytes (a character it lacks stored as one
    // byte), characters otherwise.
    qsizetype Comprimento(QStringView texto) const;
    // The longest start of a text that a varchar(n) of this page holds, as
    // Comprimento counts it, no character cut in two.
    QString Inicio(QStringView texto, qsizetype n) const;

private:
    int pagina_ = 0;
    bool todos_ = false;         // UTF-8 collations hold any text
    std::vector<bool> mapa_;     // single-byte pages: the UTF-16 units they hold
    std::unique_ptr<ConversorIconv> iconv_; // multi-byte pages: asked text by text
};
