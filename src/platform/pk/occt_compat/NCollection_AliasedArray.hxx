// Stand-in for an Open CASCADE 7.6 header that the Debian packages of
// 7.6.3 leave out, although their Poly_ArrayOfNodes.hxx and
// Poly_ArrayOfUVNodes.hxx (and with them Poly_Triangulation.hxx,
// BRep_Tool.hxx and BRep_Builder.hxx) include it. The build puts this
// directory on the include path only when the installed headers lack the
// file.
//
// The class is an array of items of one fixed size (the stride) that can be
// read as more than one type (double or single precision points). Its data
// members are laid out as the compiled libraries expect them (pointer,
// stride, size, ownership flag), since Poly_Triangulation's inline readers
// use them on arrays the libraries filled; a test checks that the sizes and
// points the libraries write read back through it.
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <NCollection_DefineAlloc.hxx>
#include <Standard.hxx>
#include <Standard_DimensionMismatch.hxx>
#include <Standard_OutOfMemory.hxx>
#include <Standard_OutOfRange.hxx>
#include <Standard_RangeError.hxx>
#include <Standard_TypeMismatch.hxx>

#include <cstring>
#include <utility>

template <int MyAlignSize = 16>
class NCollection_AliasedArray {
public:
    DEFINE_STANDARD_ALLOC

    // An empty array of items of the given size in bytes.
    explicit NCollection_AliasedArray(Standard_Integer theStride)
        : myData(NULL), myStride(theStride), mySize(0), myDeletable(Standard_False) {
        if (theStride <= 0) throw Standard_RangeError("NCollection_AliasedArray, stride must be positive");
    }

    // An array of theLength items, owned.
    NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
        : myData(NULL), myStride(theStride), mySize(theLength), myDeletable(Standard_True) {
        if (theStride <= 0 || theLength < 0)
            throw Standard_RangeError("NCollection_AliasedArray, stride must be positive and length not negative");
        allocate();
    }

    NCollection_AliasedArray(const NCollection_AliasedArray& theOther)
        : myData(NULL), myStride(theOther.myStride), mySize(theOther.mySize), myDeletable(Standard_False) {
        if (mySize != 0) {
            myDeletable = Standard_True;
            allocate();
            std::memcpy(myData, theOther.myData, SizeBytes());
        }
    }

    NCollection_AliasedArray(NCollection_AliasedArray&& theOther) noexcept
        : myData(theOther.myData), myStride(theOther.myStride), mySize(theOther.mySize),
          myDeletable(theOther.myDeletable) {
        theOther.myDeletable = Standard_False;
    }

    // An array over existing items, not owned.
    template <typename Type_t>
    NCollection_AliasedArray(const Type_t& theBegin, Standard_Integer theLength)
        : myData((Standard_Byte*)&theBegin), myStride((int)sizeof(Type_t)), mySize(theLength),
          myDeletable(Standard_False) {
        if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray, length must be positive");
    }

    ~NCollection_AliasedArray() {
        if (myDeletable) Standard::FreeAligned(myData);
    }

    Standard_Integer Stride() const { return myStride; }
    Standard_Integer Size() const { return mySize; }
    Standard_Integer Length() const { return mySize; }
    Standard_Boolean IsEmpty() const { return mySize == 0; }
    Standard_Integer Lower() const { return 0; }
    Standard_Integer Upper() const { return mySize - 1; }
    Standard_Boolean IsDeletable() const { return myDeletable; }
    Standard_Boolean IsAllocated() const { return myDeletable; }
    Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }

    // Copies the other's items into this array's place (same stride and length).
    NCollection_AliasedArray& Assign(const NCollection_AliasedArray& theOther) {
        if (&theOther == this) return *this;
        if (myStride != theOther.myStride || theOther.SizeBytes() != SizeBytes())
            throw Standard_DimensionMismatch("NCollection_AliasedArray::Assign(), arrays have different sizes");
        if (myData != NULL) std::memcpy(myData, theOther.myData, SizeBytes());
        return *this;
    }

    // Takes the other's items (owned or not), leaving it without ownership.
    NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther) {
        if (&theOther == this) return *this;
        if (myDeletable) Standard::FreeAligned(myData);
        myStride = theOther.myStride;
        mySize = theOther.mySize;
        myDeletable = theOther.myDeletable;
        myData = theOther.myData;
        theOther.myDeletable = Standard_False;
        return *this;
    }

    NCollection_AliasedArray& operator=(const NCollection_AliasedArray& theOther) { return Assign(theOther); }
    NCollection_AliasedArray& operator=(NCollection_AliasedArray&& theOther) { return Move(theOther); }

    // Resizes to theLength items, keeping the first ones when asked.
    void Resize(Standard_Integer theLength, Standard_Boolean theToCopyData) {
        if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray::Resize, length must be positive");
        if (mySize == theLength && myDeletable) return;
        Standard_Byte* old = myData;
        const Standard_Integer oldSize = mySize;
        const Standard_Boolean oldDeletable = myDeletable;
        mySize = theLength;
        myDeletable = Standard_True;
        allocate();
        if (theToCopyData && old != NULL)
            std::memcpy(myData, old, size_t(myStride) * size_t(oldSize < theLength ? oldSize : theLength));
        if (oldDeletable) Standard::FreeAligned(old);
    }

    const Standard_Byte* value(Standard_Integer theIndex) const {
        Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::value(), out of range index");
        return myData + size_t(myStride) * size_t(theIndex);
    }
    Standard_Byte* changeValue(Standard_Integer theIndex) {
        Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray::changeValue(), out of range index");
        return myData + size_t(myStride) * size_t(theIndex);
    }

    void Init(const Standard_Byte* theValue) {
        for (Standard_Integer i = 0; i < mySize; ++i) std::memcpy(changeValue(i), theValue, size_t(myStride));
    }

    template <typename Type_t>
    const Type_t& Value(Standard_Integer theIndex) const {
        Standard_TypeMismatch_Raise_if(myStride != (int)sizeof(Type_t), "NCollection_AliasedArray::Value(), wrong type");
        return *reinterpret_cast<const Type_t*>(value(theIndex));
    }
    template <typename Type_t>
    void Value(Standard_Integer theIndex, Type_t& theValue) const {
        theValue = Value<Type_t>(theIndex);
    }
    template <typename Type_t>
    Type_t& ChangeValue(Standard_Integer theIndex) {
        Standard_TypeMismatch_Raise_if(myStride != (int)sizeof(Type_t), "NCollection_AliasedArray::ChangeValue(), wrong type");
        return *reinterpret_cast<Type_t*>(changeValue(theIndex));
    }
    template <typename Type_t>
    void SetValue(Standard_Integer theIndex, const Type_t& theValue) {
        ChangeValue<Type_t>(theIndex) = theValue;
    }
    template <typename Type_t>
    const Type_t& First() const { return Value<Type_t>(0); }
    template <typename Type_t>
    Type_t& ChangeFirst() { return ChangeValue<Type_t>(0); }
    template <typename Type_t>
    const Type_t& Last() const { return Value<Type_t>(mySize - 1); }
    template <typename Type_t>
    Type_t& ChangeLast() { return ChangeValue<Type_t>(mySize - 1); }

protected:
    void allocate() {
        myData = NULL;
        if (SizeBytes() == 0) return;
        myData = (Standard_Byte*)Standard::AllocateAligned(SizeBytes(), MyAlignSize);
        if (myData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray, allocation failed");
    }

    Standard_Byte* myData;
    Standard_Integer myStride;
    Standard_Integer mySize;
    Standard_Boolean myDeletable;
};

#endif
