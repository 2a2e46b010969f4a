#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

struct ConversorIconv;

// Text of the dBase files: decoded with the code page that the file's
// language-driver byte (header offset 29) names.

// The code page of a language-driver byte; 0 when the byte names none.
int PaginaDoLdid(uint8_t ldid);

// Decodes the bytes of one code page into text.
class Descodificador {
public:
    // Throws ErroBD when the system cannot convert from that code page.
    explicit Descodificador(int paginaCodigo);
    ~Descodificador();
    Descodificador(const Descodificador &) = delete;
    Descodificador &operator=(const Descodificador &) = delete;

    int PaginaCodigo() const { return pagina_; }
    QString Descodifica(const char *bytes, int n) const;
    // The character of one byte (single-byte code pages only).
    char16_t Caracter(unsigned char byte) const { return tabela_[byte]; }
    bool UmByte() const { return umByte_; }

private:
    int pagina_;
    bool umByte_ = true;
    std::array<char16_t, 256> tabela_{};
    std::unique_ptr<ConversorIconv> iconv_; // multi-byte code pages
};

// For a file whose language-driver byte names no code page: weighs its text
// under DOS code page 850 and under Windows-1252 by how much of it reads as
// Portuguese, and chooses the better one.
class EscolhaPaginaPortuguesa {
public:
    static constexpr int Dos = 850;
    static constexpr int Windows = 1252;

    EscolhaPaginaPortuguesa();
    void Acumula(const char *bytes, int n);
    // Enough text weighed to stop looking.
    bool Decidida() const;
    // 850 on a tie: files without a code-page mark come mostly from DOS programs.
    int Pagina() const { return pontosWindows_ > pontosDos_ ? Windows : Dos; }

private:
    Descodificador dos_;
    Descodificador windows_;
    long pontosDos_ = 0;
    long pontosWindows_ = 0;
};
