# What of the library tests does not apply to the Windows build, each with
# its reason.

# Sources that cannot be built here (paths relative to tests/).
set(ZEL_WINDOWS_EXCLUDED_TESTS
  # Contained runs in a copy of the process, with signals: there is no fork
  # here; the Windows form of the contained run is tested in tests/windows.
  platform/contained_run_test.cpp
  # Process file-size limits (setrlimit, SIGXFSZ) do not exist here.
  tessa/codecs/bmp/write_failure_test.cpp
)

# Single tests that are shown by ctest as disabled, as "Suite.Name".
set(ZEL_WINDOWS_DISABLED_TESTS
  # TMPDIR and POSIX modes and error texts: Windows takes its temporary
  # folder from TMP and TEMP, has no mode bits, and words errors itself.
  TemporaryFolderTest.HonoursAnAbsoluteExistingTmpdirAndEndsInASeparator
  ReplacingFileTest.ReportsWhyItCannotWrite
  ZELTempFile.IsWrittenThenReadBackAndRemoved
  ZELTempFile.StaysWithoutTheDeleteFlagAndHonoursTMPDIR
  PackageReader.CachesOnlyEntriesReadToTheirEnd
  ImagingSession.RegistersTheBuildsCodecsInOrderAndLeavesNothingBehind
  ImagingSession.WithoutATemporaryFolderNothingStarts
  # The codec texts are TessaFormatsRes.dll beside the binary here
  # (CodecTexts.AreTheStringsOfTheResourceDllBesideTheBinary).
  CodecTexts.AreFoundBesideTheBinaryInTheBuildTree
  # The test reads the file back through a narrow (code page) name.
  ZELStreamFileDescriptor.ReachesFilesByUTF8Names
  # Symbolic links planted by the test need a privilege users lack here.
  PageFile.IsPrivateAndNeverFollowsAPreparedName
  TiffWrite.RefusalsLeaveNoFile
  # Without libgeotiff its tags are not registered, so libtiff takes a
  # GeoTIFF tag of any type.
  TiffWrite.PrivateTagsRoundTripAndKnownTagsKeepTheirLayout
  # Expat of the Windows build (bookworm's 2.5.0-1+deb12u2) defers a large
  # last token of non-final data; the system's deb12u1 parses it at once.
  XMLDocumentParser.DeepNestingAndHugeAttributesAreHandled
  # The codec doubles these register live in the test process, which the
  # worker program that decodes thumbnails here does not share. The worker
  # runs are tested by WorkerProcess, the thumbnails by windows.host.
  PackageThumbnail.AFaultyDecoderGivesTheFallbackAndLeavesTheCallerRunning
  PackageThumbnail.FirstDecodableThumbnailWinsInManifestOrder
  PackageThumbnail.FitsThePictureWithLeftAndTopMarginsOnly
  PackageThumbnail.ResourcesOfEveryChunkCountAreCopiedWhole
  PackageThumbnail.SimultaneousExtractionsKeepTheirCopiesApart
  PackageThumbnail.OversizedResourcesArePassedOver
  # Wine 8 does not apply a job's process memory limit: the double would
  # take the machine's memory. Windows applies it.
  WorkerProcess.MemoryPastTheLimitIsRefused
)
